// analyze: the searched value of a position, without playing a move, without
// the book and without the game's history.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "search/searchlimits.h"
#include "search/searchresult.h"

namespace vorn {

// Stop rules of analyze (the host's mode codes, search/searchlimits.h).
constexpr int ANALYZE_TIME = 0;   // stop after the first iteration past half of maxtime (depth 3 at the earliest)
constexpr int ANALYZE_DEPTH = 1;  // stop after depth maxdepth in plies (depth 3 at the earliest)
// Any other mode: stop only on a decided value (beyond DECIDEDSCORE) or after depth 97.

// One analysis asked for: its limits, the flag that ends it early (null:
// only its limits end it) and where the static evaluation goes before the
// search begins (may be null).
struct analysisrequest {
    searchlimits limits;
    int32_t* playnow = nullptr;
    int32_t* staticevaluation = nullptr;
};

// What it found: the value for the side to move (-2000..2000) and the
// status record of the last iteration that counts (when searched). status
// is that record's status line, or why the position was not searched.
struct analysisreport {
    bool searched = false;
    bool interrupted = false;  // the flag ended it before its limits
    int value = 0;
    searchresult result;
    std::string status;
};

// Searches p by iterative deepening as the limits say (search/analysis.h):
// over odd depths from 1, a fixed depth asked ending on itself. Initialises
// the engine when needed and empties the transposition table before the
// search. A
// position with a side to move other than 1 or 2, or with more than 12
// pieces of one colour, is not searched: value and static evaluation 0.
analysisreport analyseposition(const position& p, const analysisrequest& request);

// The host's analyze: the mode codes above, the value returned. When
// statustext is not null it receives the status line (STATUSTEXTSIZE bytes).
int analyzebody(const position& p, int mode, int maxdepth, double maxtime, int32_t* staticevaluation,
                char* statustext = nullptr);

}  // namespace vorn
