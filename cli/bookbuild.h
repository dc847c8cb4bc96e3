// vorn book build: the command and its worker processes. The tree, the
// state file and the choice of positions are the book builder's, in
// book/build/.
#pragma once

#include "cli/cli.h"

namespace vorn::cli {

int bookbuildcommand(const arguments& args);

}  // namespace vorn::cli
