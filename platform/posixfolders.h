// What the POSIX platform files share about the user's folders.
#pragma once

#include <string>

namespace vorn::platform {

// The variable's value when it is an absolute path, else empty.
std::string absoluteenv(const char* variable);

// $HOME, else the account's home folder; empty when neither is absolute.
std::string homefolder();

}  // namespace vorn::platform
