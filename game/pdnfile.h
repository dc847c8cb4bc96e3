// Reading a PDN file whole, with a clear message for what is not one.
#pragma once

#include <string>

namespace vorn {

// The file's text; false and a message for a folder, a file that cannot be
// read and one that is not text (NUL bytes or many control characters).
bool loadpdnfile(const std::string& path, std::string& text, std::string& error);

}  // namespace vorn
