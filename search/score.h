// The scale of the search's scores, from the side to move's point of view:
// a side without pieces or moves at ply p scores p - WINSCORE, so a score
// beyond DECIDEDSCORE either way is a win or a loss found within reach.
#pragma once

namespace vorn {

constexpr int WINSCORE = 2000;

// A value beyond this is a win or a loss found: deeper iterations cannot
// change it, so every deepening stops there.
constexpr int DECIDEDSCORE = 1900;
constexpr bool decided(int value) { return value > DECIDEDSCORE || value < -DECIDEDSCORE; }

// The value of a move for the side that makes it, from the value of the
// position it leads to for the side to move there: a win or a loss found
// there is one ply further away from the position before the move.
constexpr int valueofmove(int successorvalue) {
    const int value = -successorvalue;
    return value > DECIDEDSCORE ? value - 1 : value < -DECIDEDSCORE ? value + 1 : value;
}

}  // namespace vorn
