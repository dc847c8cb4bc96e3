// The platform layer on POSIX systems.
#include <ctime>

#include "platform/platform.h"

namespace vorn::platform {

double milliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace vorn::platform
