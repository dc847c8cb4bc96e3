// The vorn command-line host: shared helpers of the subcommands.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn::cli {

using arguments = std::vector<std::string>;

// Reads a position text or "start"; prints a message naming what is wrong
// and returns false for a malformed one.
bool readposition(const std::string& text, position& p);

int perftcommand(const arguments& args);
int movescommand(const arguments& args);

}  // namespace vorn::cli
