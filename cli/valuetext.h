// Values as a player reads them: men ahead ("+1.15"), or a decided
// position ("win in 13 plies", "database win").
#pragma once

#include <string>

namespace vorn::cli {

// The engine's value for the side to move, in words.
std::string valuetext(int value);

// "1 ply", "13 plies".
std::string pliestext(int plies);

// The value after "value=" or "value<"/"value>" in a status line; false
// when the line has none.
bool statusvalue(const std::string& status, int& value);

}  // namespace vorn::cli
