// Reading a PDN file whole, with a clear message for what is not one.
#pragma once

#include <string>

namespace vorn {

// The file's text; false and a message for a folder, a file that cannot be
// read and one that is not text (NUL bytes or many control characters).
bool loadpdnfile(const std::string& path, std::string& text, std::string& error);

// Whether games can be appended to the file, before they are played: its
// folder is there, it is no folder itself, and it opens for appending (a
// file that does not exist yet is made and taken away again). False and a
// message ("cannot write /x/y.pdn: the folder /x does not exist") otherwise.
bool canappendto(const std::string& path, std::string& error);

}  // namespace vorn
