// bookgen: the value of every legal move of a position, for building an
// opening book.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/everymove.h"
#include "search/score.h"

namespace vorn {

// Stop rules of bookgen.
constexpr int BOOKGEN_TIME = 0;   // after the iteration that ends past half of the seconds (or an early break)
constexpr int BOOKGEN_DEPTH = 1;  // after the iteration of depthlimit plies (depth 3 at the earliest)
// Any other mode: only on a decided value or after the deepest iteration.
constexpr int BOOKGEN_DEEPEST = EVERYMOVEDEEPEST;  // plies of the deepest iteration

// Searches every legal move of p (generation order: captures when there is
// one) by iterative deepening and writes their values for the side to move
// into values (at least MAXMOVES elements; only the first *nmoves are
// written) and their number into nmoves. Returns the best value of the last
// iteration. Progress goes to the standard output. depthreached, when not
// null, receives the depth in plies of the last iteration. A position with
// a side to move other than 1 or 2, overlapping piece sets or more than 12
// pieces a side is not searched: no moves, value 0. With earlybreak false,
// mode 0 spends its time even where the value stays 0 (the book builder,
// which promises each position its budget).
int bookgenbody(const position& p, int32_t* nmoves, int32_t* values, int mode, int depthlimit, double seconds,
                int* depthreached = nullptr, bool earlybreak = true);

}  // namespace vorn
