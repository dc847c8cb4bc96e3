// Back-rank formations of men: one rule a checkers player knows, from which
// both the evaluation's back-rank table and the move generator's ordering
// values are built, each with weights of its own.
//
// - each back-row square held keeps the enemy from crowning there, but not
//   equally: square 2 is the key square, a man on 4 (the single corner)
//   guards almost nothing and only blocks the man in front of it;
// - the bridge, men on 1 and 3, covers square 2 as well;
// - men still standing on rows 1 and 2 have not developed;
// - a hole is an empty back-row square with a man of ours diagonally in
//   front of it: that man has moved on and left a way in for the enemy;
// - the locked single corner: men on 3, 4, 8, 11 and 12 jam each other while
//   the double-corner wing (1, 2, 5, 9, 10) stands empty, the worst shape
//   a side can leave behind.
//
// The rule is written as black sees the board (bit j of men is bit j of
// blackmen); white's formations are black's turned, by reverselow.
#pragma once

#include <cstdint>

#include "board/directions.h"
#include "board/position.h"

namespace vorn {

struct formationweights {
    int empty;          // no men at all
    int held[13];       // a man on square 1..12
    int bridge;         // men on 1 and 3
    int fullrow;        // men on all of 1-4
    int hole;           // per hole
    int lockedcorner;   // the locked single corner
};

namespace formation {

constexpr uint32_t square(int s) { return 1u << squarebit(s); }
template <class... T>
constexpr uint32_t squares(T... s) {
    return (0u | ... | square(s));
}
constexpr bool holds(uint32_t men, uint32_t mask) { return (men & mask) == mask; }

}  // namespace formation

// The value of the black men on squares 1-12 under the weights.
constexpr int formationvalue(uint32_t men, const formationweights& w) {
    using formation::holds;
    using formation::square;
    using formation::squares;
    int v = w.empty;
    for (int s = 1; s <= 12; ++s) {
        if (men & square(s)) v += w.held[s];
    }
    if (holds(men, squares(1, 3))) v += w.bridge;
    if (holds(men, squares(1, 2, 3, 4))) v += w.fullrow;
    for (int s = 1; s <= 4; ++s) {
        const uint32_t front = upright(square(s)) | upleft(square(s));
        if (!(men & square(s)) && (front & men)) v -= w.hole;
    }
    if (holds(men, squares(3, 4, 8, 11, 12)) && !(men & squares(1, 2, 5, 9, 10))) v -= w.lockedcorner;
    return v;
}

// Reverses the lowest n bits of i: black's formation index of white's men.
constexpr uint32_t reverselow(uint32_t i, int n) {
    uint32_t r = 0;
    for (int j = 0; j < n; ++j) r |= ((i >> j) & 1u) << (n - 1 - j);
    return r;
}

}  // namespace vorn
