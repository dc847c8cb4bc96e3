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

// Calls visit(p) for every position p, with the side that has just moved in
// q to move, from which a quiet step of one of its pieces (not a crowning)
// gives q, and in which that side has no capture (captures are compulsory,
// so the step is legal). Whether p lies in the caller's slice is left to it.
template <typename visitor>
void quietpredecessors(const position& q, visitor visit) {
    const uint32_t empty = emptysquares(q);
    const int mover = q.color ^ 3;
    position p = q;
    p.color = mover;
    if (mover == BLACK) {
        for (uint32_t kings = q.blackkings; kings != 0; kings &= kings - 1) {
            const uint32_t b = lowestbit(kings);
            for (uint32_t from = (upneighbours(b) | downneighbours(b)) & empty; from != 0; from &= from - 1) {
                const uint32_t a = lowestbit(from);
                position r = p;
                r.blackkings ^= a | b;
                if (!hascapturefor<BLACK>(r)) visit(r);
            }
        }
        for (uint32_t men = q.blackmen; men != 0; men &= men - 1) {
            const uint32_t b = lowestbit(men);
            for (uint32_t from = downneighbours(b) & empty; from != 0; from &= from - 1) {
                const uint32_t a = lowestbit(from);
                position r = p;
                r.blackmen ^= a | b;
                if (!hascapturefor<BLACK>(r)) visit(r);
            }
        }
    } else {
        for (uint32_t kings = q.whitekings; kings != 0; kings &= kings - 1) {
            const uint32_t b = lowestbit(kings);
            for (uint32_t from = (upneighbours(b) | downneighbours(b)) & empty; from != 0; from &= from - 1) {
                const uint32_t a = lowestbit(from);
                position r = p;
                r.whitekings ^= a | b;
                if (!hascapturefor<WHITE>(r)) visit(r);
            }
        }
        for (uint32_t men = q.whitemen; men != 0; men &= men - 1) {
            const uint32_t b = lowestbit(men);
            for (uint32_t from = upneighbours(b) & empty; from != 0; from &= from - 1) {
                const uint32_t a = lowestbit(from);
                position r = p;
                r.whitemen ^= a | b;
                if (!hascapturefor<WHITE>(r)) visit(r);
            }
        }
    }
}

}  // namespace vorn::dbgen
