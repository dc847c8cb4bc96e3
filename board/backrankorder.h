// The ordering values of back-rank formations, which the move generator
// adds to a man's move: it prefers to keep men at home (a full home row
// ranks highest). Built at compile time from the formation rule, so that
// they are there before any move is generated.
#pragma once

#include <cstdint>

#include "board/backrankformation.h"

namespace vorn {

constexpr formationweights ORDERINGFORMATION = {
    .empty = 8,
    .held = {0, 0, 26, 1, -28, 0, 5, 30, 26, 0, 0, 0, 0},
    .bridge = 19,
    .fullrow = 3,
    .hole = 25,
    .lockedcorner = 0,
};

// The value that move ordering gives to the black men on squares 1-8 (bit j
// of index is bit j of blackmen). Within -65..90.
constexpr int orderingsource(uint32_t index) { return formationvalue(index & 0xffu, ORDERINGFORMATION); }

// Ordering values of back-rank formations: black indexed by the low byte of
// blackmen (squares 1-8), white by the high byte of whitemen (squares 25-32,
// bit 24 is index bit 0).
struct backrankordertables {
    int8_t black[256];
    int8_t white[256];
};

// (v * 14) / 100 with the division truncating toward zero.
constexpr int8_t orderingentry(int v) { return static_cast<int8_t>((v * 14) / 100); }

constexpr backrankordertables buildbackrankorder() {
    backrankordertables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        t.black[i] = orderingentry(orderingsource(i));
        t.white[i] = orderingentry(orderingsource(reverselow(i, 8)));
    }
    return t;
}

inline constexpr backrankordertables backrankorder = buildbackrankorder();

}  // namespace vorn
