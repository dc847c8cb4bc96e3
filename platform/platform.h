// The little the engine needs from the operating system.
#pragma once

namespace vorn::platform {

// A monotonic clock in milliseconds.
double milliseconds();

}  // namespace vorn::platform
