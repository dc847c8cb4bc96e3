// Lists of search thread counts on the command line, such as "1,4".
#pragma once

#include <string>

namespace vorn::cli {

// Reads thread counts separated by commas, at most `most` of them, into
// counts; prints a message and returns false for a bad count or too many.
bool readthreadlist(const std::string& text, int most, int* counts, int& ncounts);

}  // namespace vorn::cli
