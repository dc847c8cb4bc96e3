// Writing a whole text to a file descriptor (POSIX systems).
#pragma once

#include <string>

namespace vorn::platform {

// Writes the whole text, going on after a partial write or a signal; false
// when the descriptor takes no more.
bool writeall(int fd, const std::string& text);

}  // namespace vorn::platform
