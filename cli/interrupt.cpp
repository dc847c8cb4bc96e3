// Ctrl-C during a search.
#include "cli/interrupt.h"

#include <atomic>
#include <csignal>

namespace vorn::cli {
namespace {

// What the handler may touch: a lock-free flag of its own and the search's
// flag, written atomically.
std::atomic<bool> asked{false};
std::atomic<int32_t*> searchflag{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int32_t*>::is_always_lock_free);

void oninterrupt(int) { raiseinterrupt(); }

}  // namespace

void raiseinterrupt() {
    asked.store(true, std::memory_order_relaxed);
    if (int32_t* flag = searchflag.load(std::memory_order_relaxed)) {
        std::atomic_ref<int32_t>(*flag).store(1, std::memory_order_relaxed);
    }
}

bool interruptasked() { return asked.load(std::memory_order_relaxed); }

interruptscope::interruptscope(int32_t* flag) {
    asked.store(false, std::memory_order_relaxed);
    searchflag.store(flag, std::memory_order_relaxed);
    std::signal(SIGINT, oninterrupt);
}

interruptscope::~interruptscope() {
    std::signal(SIGINT, SIG_DFL);
    searchflag.store(nullptr, std::memory_order_relaxed);
}

}  // namespace vorn::cli
