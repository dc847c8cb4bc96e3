// Non-capture move generation with ordering values.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

struct searchinfo;

// Ordering values of back-rank formations: black indexed by the low byte of
// blackmen (squares 1-8), white by the high byte of whitemen (squares 25-32,
// bit 24 is index bit 0). Filled by the evaluation's initialisation; all zero
// until then.
struct backrankordertables {
    int8_t black[256];
    int8_t white[256];
};
extern backrankordertables backrankorder;

constexpr int32_t HASHMOVEBONUS = 0x40000000;
constexpr int32_t KILLERBONUS = 0x20000000;

// Writes every non-capture move of the side to move in the fixed order and
// gives each an ordering value; returns their number. Reads only history and
// historytotal of the search context. killer is the from-to signature of the
// move that refuted a sibling, or 0.
int generatemoves(const searchinfo* si, const position& p, movelist& list, int hashindex, uint32_t killer);

// The same moves in the same order, without ordering values (for perft).
int generatemovesunordered(const position& p, movelist& list);

// The number of moves generatemoves would write (for perft).
int countmoves(const position& p);

}  // namespace vorn
