// The positions a quiet move leads from: a step of one piece backwards, a
// king in any direction, a man towards its own side. Captures and crownings
// change the material, so within one material and leading ranks these are
// the only moves there are.
#pragma once

#include <cstdint>

#include "board/captures.h"
#include "board/position.h"

namespace vorn::dbgen {

// The squares next to a square, towards higher and towards lower rows, by
// the same shifts and masks as the move generator's.
constexpr uint32_t upneighbours(uint32_t s) {
    return ((s & MASK_L3) << 3) | (s << 4) | ((s & MASK_L5) << 5);
}
constexpr uint32_t downneighbours(uint32_t s) {
    return ((s >> 5) & MASK_L5) | (s >> 4) | ((s >> 3) & MASK_L3);
}

// Calls visit(r) for every position r, side to move, from which a quiet
// step of one of side's pieces gives q: a king from any square next to it,
// a man from behind it (towards lower rows for black, higher for white).
template <int side, typename visitor>
void predecessorsof(const position& q, uint32_t empty, visitor visit) {
    constexpr uint32_t position::*kings = side == BLACK ? &position::blackkings : &position::whitekings;
    constexpr uint32_t position::*men = side == BLACK ? &position::blackmen : &position::whitemen;
    position p = q;
    p.color = side;
    for (uint32_t k = q.*kings; k != 0; k &= k - 1) {
        const uint32_t b = lowestbit(k);
        for (uint32_t from = (upneighbours(b) | downneighbours(b)) & empty; from != 0; from &= from - 1) {
            const uint32_t a = lowestbit(from);
            position r = p;
            r.*kings ^= a | b;
            if (!hascapturefor<side>(r)) visit(r);
        }
    }
    for (uint32_t m = q.*men; m != 0; m &= m - 1) {
        const uint32_t b = lowestbit(m);
        const uint32_t behind = side == BLACK ? downneighbours(b) : upneighbours(b);
        for (uint32_t from = behind & empty; from != 0; from &= from - 1) {
            const uint32_t a = lowestbit(from);
            position r = p;
            r.*men ^= a | b;
            if (!hascapturefor<side>(r)) visit(r);
        }
    }
}

// Calls visit(p) for every position p, with the side that has just moved in
// q to move, from which a quiet step of one of its pieces (not a crowning)
// gives q, and in which that side has no capture (captures are compulsory,
// so the step is legal). Whether p lies in the caller's slice is left to it.
template <typename visitor>
void quietpredecessors(const position& q, visitor visit) {
    if ((q.color ^ 3) == BLACK) {
        predecessorsof<BLACK>(q, emptysquares(q), visit);
    } else {
        predecessorsof<WHITE>(q, emptysquares(q), visit);
    }
}

}  // namespace vorn::dbgen
