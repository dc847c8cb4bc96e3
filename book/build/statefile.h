// The book builder's state file: one line per searched position, so that an
// interrupted build resumes where it stopped.
#pragma once

#include <string>

#include "book/build/tree.h"

namespace vorn {

// Reads the searched positions of a state file into the tree. A missing
// file is an empty tree (a first run); a damaged one is refused with the
// line that is wrong.
bool loadstate(booktree& tree, const std::string& file, std::string& problem);

// Writes the state whole under a temporary name, then puts it in place.
bool savestate(const booktree& tree, const std::string& file, std::string& problem);

}  // namespace vorn
