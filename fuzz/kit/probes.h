// Positions that targets put to whatever table a file gave them: the start,
// a position after one move and one with kings of both sides.
#pragma once

#include <array>

#include "board/position.h"

namespace vorn::fuzz {

inline const std::array<position, 3> PROBED = {
    startposition(),
    position{0x00000fffu & ~0x400u, 0, 0xfff00000u, 0, WHITE},
    position{0x00000011u, 0x00100000u, 0x00800000u, 0x00000400u, BLACK},
};

}  // namespace vorn::fuzz
