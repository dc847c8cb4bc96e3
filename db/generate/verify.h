// Checking databases as the engine reads them: every stored value of a
// position where the side to move has no capture must be the best over the
// position's moves, and so must its distance where distance files are in use, the positions after them read through the lookup (those
// with a capture to make resolved through their captures, which the
// databases do not hold).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn::dbgen {

struct verifyfigures {
    int pieces = 0;
    uint64_t checked = 0;
    uint64_t wins = 0;
    uint64_t losses = 0;
    uint64_t draws = 0;
    uint64_t wrong = 0;    // stored value differs from the best over the moves
    uint64_t unknown = 0;  // the lookup had no answer for the position or a successor
    // With distance files: won and lost positions whose distance was
    // checked, and those whose distance is not the best over the moves (a
    // win one more than its fastest winning successor, a conversion 0, a loss
    // its slowest reply) or cannot be read.
    uint64_t distancechecked = 0;
    uint64_t distancewrong = 0;
    bool anywrong = false;
    position firstwrong{};  // the first wrong or unknown one
};

// Checks the databases of n pieces that dbinit has set up (as many pieces
// a side as the set holds: three, or four with seven pieces or more): all
// positions of the stored slices, or `sample` positions of them without a
// capture to make, chosen at random (0 for all).
verifyfigures verifysize(int n, uint64_t sample, int threads, uint32_t seed);

}  // namespace vorn::dbgen
