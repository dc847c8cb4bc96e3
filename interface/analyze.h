// analyze: the searched value of a position, without playing a move, without
// the book and without the game's history.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// Stop rules of analyze.
constexpr int ANALYZE_TIME = 0;   // stop after the first iteration past half of maxtime (depth 3 at the earliest)
constexpr int ANALYZE_DEPTH = 1;  // stop after depth maxdepth in plies (depth 3 at the earliest)
// Any other mode: stop only on a decided value (beyond DECIDEDSCORE) or after depth 97.

// Searches p by iterative deepening over odd depths and returns its value
// for the side to move (-2000..2000). The static evaluation goes to
// *staticevaluation first (when it is not null). Initialises the engine when
// needed and empties the transposition table before the search. When
// statustext is not null it receives the last status line (STATUSTEXTSIZE
// bytes). A position with a side to move other than 1 or 2, or with more
// than 12 pieces of one colour, is not searched: 0 is returned and written.
int analyzebody(const position& p, int mode, int maxdepth, double maxtime, int32_t* staticevaluation,
                char* statustext = nullptr);

}  // namespace vorn
