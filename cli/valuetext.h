// Values as a player reads them: men ahead ("+1.15"), or a decided
// position ("win in 13 plies", "database win").
#pragma once

#include <string>

namespace vorn::cli {

// The engine's value for the side to move, in words.
std::string valuetext(int value);

// "1 ply", "13 plies".
std::string pliestext(int plies);

}  // namespace vorn::cli
