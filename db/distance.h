// Distances to conversion, shared by the generator, the distance files and
// the search: how many moves the winning side makes before the move that
// converts (a capture, or a man move, crowning included) while keeping the
// win, both sides playing best (the
// winner hurries, the loser delays). docs/distance.md has the exact rules.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// No distance: a draw, or an index that names no position.
constexpr uint8_t NODISTANCE = 255;
// The largest distance a file can hold.
constexpr int MAXDISTANCE = 254;

// Whether a move converts for the side that makes it: a capture, or a step
// of a man (crowning is one).
inline bool isconversionmove(const move& m, int color) {
    return iscapture(m, color) || (color == BLACK ? m.blackmen : m.whitemen) != 0;
}

}  // namespace vorn
