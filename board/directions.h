// The four diagonal neighbours of every square of a set, by shifts under
// row masks. "Up" is toward row 7 (the way black men move), "right" toward
// the higher places in a row (bit 4r + 3 is the right end of row r).
// Squares that would leave the board drop out.
#pragma once

#include <cstdint>

namespace vorn {

constexpr uint32_t upright(uint32_t s) { return ((s & 0x0f0f0f0fu) << 4) | ((s & 0x70707070u) << 5); }
constexpr uint32_t upleft(uint32_t s) { return ((s & 0x0e0e0e0eu) << 3) | ((s & 0xf0f0f0f0u) << 4); }
constexpr uint32_t downright(uint32_t s) { return ((s & 0x0f0f0f0fu) >> 4) | ((s & 0x70707070u) >> 3); }
constexpr uint32_t downleft(uint32_t s) { return ((s & 0x0e0e0e0eu) >> 5) | ((s & 0xf0f0f0f0u) >> 4); }

// Each direction undoes its opposite wherever the step stays on the board.
constexpr bool directionsinvert() {
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t s = 1u << bit;
        if (upright(s) && downleft(upright(s)) != s) return false;
        if (upleft(s) && downright(upleft(s)) != s) return false;
        if (downright(s) && upleft(downright(s)) != s) return false;
        if (downleft(s) && upright(downleft(s)) != s) return false;
    }
    return true;
}
static_assert(directionsinvert());

}  // namespace vorn
