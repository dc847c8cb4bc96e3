/*
 * Runs each position of the suite through the search and compares the chosen move, as text, with
 * the expected one. A fixed-depth search hands its move back directly; a timed one leaves only the
 * position after it, from which the move is recovered by trying the candidates in turn. A position
 * that cannot be read is skipped but still counts in the printed total.
 */
#include "cli/shotrun.h"

#include <cstdio>
#include <string>

#include "board/notation.h"
#include "cli/shotsuite.h"
#include "cli/cli.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

// The move that took the position before to the one after, or false.
bool moveplayed(const position& before, const position& after, move& played) {
    movelist list;
    const int n = orderedmoves(before, list);
    for (int i = 0; i < n; ++i) {
        const position q = aftermove(before, list.moves[i]);
        // Only the four piece sets are compared, so the side to move plays no part. If two moves
        // lead to the same pieces, the first in the list is taken.
        if (q.blackmen == after.blackmen && q.blackkings == after.blackkings && q.whitemen == after.whitemen &&
            q.whitekings == after.whitekings) {
            played = list.moves[i];
            return true;
        }
    }
    return false;
}

// The move the search chooses in p, as text ("" when it has none).
std::string chosenmove(const position& p, const shotrun& run) {
    resetsearch();
    move best{};
    if (run.depth > 0) {
        searchinfo si = makesearchinfo(p);
        fixeddepthsearch(&si, p, run.depth, best);
        return ismovezero(best) ? std::string() : movestring(best, p);
    }
    // The driver works on a copy, which it turns into the position after its move; p must stay as
    // it was for the comparison below.
    position after = p;
    char status[STATUSTEXTSIZE] = "";
    int32_t playnow = 0;
    searchdriver(&sharedsearch.info, after, run.seconds, status, &playnow, INFO_NEWGAME | INFO_CLEARTABLE);
    return moveplayed(p, after, best) ? movestring(best, p) : std::string();
}

}  // namespace

int runshotsuite(const shotrun& run) {
    int solved = 0;
    for (const shotcase& c : SHOTSUITE) {
        position p;
        if (!readposition(c.fen, p)) {
            std::fprintf(stderr, "vorn: the suite's position %s cannot be read\n", c.fen);
            continue;
        }
        const std::string chosen = chosenmove(p, run);
        const bool found = chosen == c.move;
        solved += found ? 1 : 0;
        if (run.verbose) {
            std::printf("%-64s %-6s %-6s %s\n", c.fen, c.move, chosen.c_str(), found ? "solved" : "missed");
            std::fflush(stdout);
        }
    }
    std::printf("shots: %d of %zu solved\n", solved, std::size(SHOTSUITE));
    return solved;
}

}  // namespace vorn::cli
