// The sections of the positional terms and what they hand each other.
// Internal to the evaluation.
#pragma once

#include <bit>
#include <cstdint>

#include "board/position.h"
#include "eval/evaluation.h"

namespace vorn {

// What the men section finds and the runaway and king sections read.
struct menstate {
    int32_t n;                  // pieces on the board
    int32_t nmen;               // men on the board
    uint32_t unbackedblack;     // men with no chain of backing men to an edge
    uint32_t unbackedwhite;
    int32_t runawaysblack;      // men with a free run to the crowning row
    int32_t runawayswhite;
    int32_t backgapblack;       // a back-gap pattern stands
    int32_t backgapwhite;
    int32_t race;               // positional value that belongs to no printed term
};

// The men, cramp and hold terms, added into terms; fills the unbacked sets.
void menterms(evalterms& terms, const position& p, const piececount& c, menstate& st);

// The runaway term, the runaway counts, the back-gap patterns (which may add
// men to the unbacked sets) and the race extras.
void runawayterms(evalterms& terms, const position& p, menstate& st);

// The compensation term of a position without kings.
void compensationterm(evalterms& terms, const position& p, const piececount& c, const menstate& st);

// The safe room of the free kings, black's less white's.
int mobilityterm(const position& p, uint32_t freeblack, uint32_t freewhite);

// The king and king-man terms; writes off further kings in free.
void kingterms(evalterms& terms, const position& p, const piececount& c, freekings& free, const menstate& st);

// The weight of advancement by the number of men on the board (padded so
// that no count can reach past the end).
inline constexpr int32_t tempoweight[33] = {0,  -4, 3,   -1,  0,   -2,  -2,  -3,  -3,  -3,  -2,
                                            -5, -3, -7,  -7,  -9,  -11, -12, -15, -15, -16, -18,
                                            -16, -18, -31, 0, 0, 0, 0, 0, 0, 0, 0};

// Men on the given rows, weighted by row number (0 for row 0 up to 7).
constexpr int rowsum(uint32_t s) {
    return std::popcount(s & 0xf0f0f0f0u) + 2 * std::popcount(s & 0xff00ff00u) + 4 * std::popcount(s & 0xffff0000u);
}

// Internal weights blended by the number of pieces: open at 24, end at 8.
constexpr int staged(int n, int open, int end, int divisor) { return ((n - 8) * open + (24 - n) * end) / divisor; }

}  // namespace vorn
