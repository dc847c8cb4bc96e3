// Non-capture move generation with ordering values.
#pragma once

#include <cstdint>

#include "board/backrankorder.h"
#include "board/history.h"
#include "board/position.h"

namespace vorn {

constexpr int32_t HASHMOVEBONUS = 0x40000000;
constexpr int32_t KILLERBONUS = 0x20000000;

// Writes every non-capture move of the side to move in the fixed order and
// gives each an ordering value; returns their number. history, when not
// null, is the search's history table the values take a share of. killer is the from-to signature of the
// move that refuted a sibling, or 0.
int generatemoves(const historytable* history, const position& p, movelist& list, int hashindex, uint32_t killer);

// The same moves in the same order, without ordering values (for perft).
int generatemovesunordered(const position& p, movelist& list);

// Every legal move of the side to move, in generation order, without
// ordering values: the captures when there is one (captures are
// compulsory), else the other moves. Returns their number.
int legalmoves(const position& p, movelist& list);

// The number of moves generatemoves would write (for perft).
int countmoves(const position& p);

// The same count for a side known at compile time. A shift maps distinct
// sources to distinct squares, so the two +4 groups (and the two -4 groups)
// count as one shift of the whole set; steps of different shifts may meet on
// one square and are counted apart.
template <int COLOR>
constexpr int countmovesfor(const position& p) {
    const uint32_t empty = emptysquares(p);
    const uint32_t kings = COLOR == BLACK ? p.blackkings : p.whitekings;
    const uint32_t men = COLOR == BLACK ? p.blackmen : p.whitemen;
    auto up = [empty](uint32_t s) {
        return popcount(((s & MASK_L3) << 3) & empty) + popcount((s << 4) & empty) +
               popcount(((s & MASK_L5) << 5) & empty);
    };
    auto down = [empty](uint32_t s) {
        return popcount((s >> 5) & empty & MASK_L5) + popcount((s >> 4) & empty) +
               popcount((s >> 3) & empty & MASK_L3);
    };
    if constexpr (COLOR == BLACK) {
        return up(men | kings) + (kings ? down(kings) : 0);
    } else {
        return down(men | kings) + (kings ? up(kings) : 0);
    }
}

}  // namespace vorn
