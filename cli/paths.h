// Paths the job plans write into their commands.
#pragma once

#include <string>

namespace vorn::cli {

// The path made absolute and normal; as given when that fails.
std::string absolutepath(const std::string& path);

// This program's own path (the vorn beside the library when it cannot be
// read).
std::string programpath();

}  // namespace vorn::cli
