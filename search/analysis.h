// An analysis: the root searched by iterative deepening over MTD(f) until
// the limits say stop, without playing a move, without the book. The
// iteration an interrupt cuts short does not count.
#pragma once

#include "board/position.h"
#include "search/searchinfo.h"
#include "search/searchlimits.h"

namespace vorn {

// The searchinfo setup of an analysis under these limits: a time goal keeps
// to the clock, far beyond the time given (the iterations end it); the
// other goals have no clock.
searchmode analysismode(const searchlimits& limits);
double analysishardlimit(const searchlimits& limits);

// Searches the root list of p (ordered) by iterative deepening over odd
// depths from 1, on the search threads set (search/helpers.h). A depth goal
// stops after the depth asked, a time goal after the first iteration that
// ends past half of the seconds; unless the limits are fixed, both search
// depth 3 at least. A decided value stops every goal. Returns the value of
// the last iteration that counts; si's status record is that iteration's.
int analysissearch(searchinfo* si, const position& p, movelist& list, const searchlimits& limits, move& best);

}  // namespace vorn
