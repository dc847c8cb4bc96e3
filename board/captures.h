// Capture generation and the capture test. Captures are compulsory: every
// consumer asks generatecaptures first and the non-capture generator only when
// it finds nothing.
#pragma once

#include "board/position.h"

namespace vorn {

// The landing squares of every up jump of `jumpers` over `opponents`; the
// kinds that share their second shift are joined before it.
constexpr uint32_t upjumps(uint32_t jumpers, uint32_t opponents) {
    return ((((jumpers & 0x00e0e0e0) << 4) & opponents) << 3) |
           (((((jumpers & 0x000e0e0e) << 3) | ((jumpers & 0x00707070) << 5)) & opponents) << 4) |
           ((((jumpers & 0x00070707) << 4) & opponents) << 5);
}

constexpr uint32_t downjumps(uint32_t jumpers, uint32_t opponents) {
    return (((((jumpers & 0x0e0e0e00) >> 5) | ((jumpers & 0x70707000) >> 3)) & opponents) >> 4) |
           ((((jumpers & 0xe0e0e000) >> 4) & opponents) >> 5) |
           ((((jumpers & 0x07070700) >> 4) & opponents) >> 3);
}

// The capture test for a side known at compile time.
template <int COLOR>
constexpr bool hascapturefor(const position& p) {
    const uint32_t black = blackpieces(p);
    const uint32_t white = whitepieces(p);
    const uint32_t empty = ~(black | white);
    if constexpr (COLOR == BLACK) {
        return ((upjumps(black, white) | downjumps(p.blackkings, white)) & empty) != 0;
    } else {
        return ((downjumps(white, black) | upjumps(p.whitekings, black)) & empty) != 0;
    }
}

// 1 if the side to move has at least one capture, else 0. Straight-line bit
// arithmetic: no loop, no branch per piece.
int hascapture(const position& p);

// Writes every complete capture sequence of the side to move into the list,
// in the fixed generation order, with ordering values; returns their number.
// 0x40000000 is added to the value at hashindex (NOHASHMOVE when there is no
// preferred move).
int generatecaptures(const position& p, movelist& list, int hashindex);

// The number of capture sequences generatecaptures would write, without
// writing them (for perft).
int countcaptures(const position& p);

template <int COLOR>
int countcapturesfor(const position& p);

}  // namespace vorn
