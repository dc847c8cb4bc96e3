// The static evaluation: material, lazy stages and the positional terms,
// scored for the side to move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"

namespace vorn {

// Builds the evaluation's tables (material, back rank, ordering values of
// the move generator). Safe to call more than once.
void initevaluation();

// The static score of p for the side to move, always even, in search units
// (a man is about 90). bound is the score around which the caller needs
// precision; noprobe skips the database probe; dblimit is the largest
// number of pieces the loaded databases cover.
int evaluation(const position& p, const piececount& counts, int bound, int noprobe, int dblimit);

// The score of a position the databases declare won for the side to move.
int dbwinvalue(const position& p, const piececount& counts);

}  // namespace vorn
