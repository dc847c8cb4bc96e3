// The lock of the engine's one search.
#include "interface/searchguard.h"

namespace vorn {

std::mutex& enginesearchlock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}

}  // namespace vorn
