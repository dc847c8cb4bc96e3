// The lock of the engine's one search.
#include "interface/searchguard.h"

#include <new>

namespace vorn {

std::mutex& enginesearchlock() {
    // Built in place on first use and never destroyed: a search still
    // running on a detached thread while the process ends finds it intact.
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* const lock = new (storage) std::mutex;
    return *lock;
}

}  // namespace vorn
