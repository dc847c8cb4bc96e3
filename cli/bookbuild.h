// vorn book build: the command, its worker processes and the opening list
// it reads. The tree, the state file and the choice of positions are the
// book builder's, in book/build/.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "cli/cli.h"

namespace vorn::cli {

// The openings of a file, one line of moves each.
bool readbookopenings(const std::string& file, std::vector<std::vector<move>>& openings, std::string& problem);

int bookbuildcommand(const arguments& args);

}  // namespace vorn::cli
