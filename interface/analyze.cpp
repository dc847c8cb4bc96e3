// analyze: iterative deepening over MTD(f) with its own stopping rules.
#include "interface/analyze.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/hashkeys.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/state.h"
#include "platform/platform.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchstate.h"

namespace vorn {

// Values a position by searching to one ply, then three, five and so on up to 97, each pass
// starting from the value the last one found. A refused root or a failed initialisation returns 0
// before any search. The local searchinfo carries the root's keys, piece counts, time limits and
// interrupt flag into mtdsearch and the helpers. Initialisation has to come before the table is
// cleared and the root evaluated, and one set of helpers serves all the passes.
int analyzebody(const position& root, int mode, int maxdepth, double maxtime, int32_t* staticevaluation,
                char* statusout) {
    char refusal[STATUSTEXTSIZE];
    if ((root.color != BLACK && root.color != WHITE) || impossiblematerial(root, refusal, sizeof refusal)) {
        if (staticevaluation) *staticevaluation = 0;
        if (statusout) {
            // A wrong colour skips impossiblematerial and leaves refusal unwritten, so the colour
            // is tested again to pick the message.
            if (root.color != BLACK && root.color != WHITE) {
                std::snprintf(statusout, STATUSTEXTSIZE, "the side to move must be 1 (white) or 2 (black), not %i",
                              root.color);
            } else {
                std::snprintf(statusout, STATUSTEXTSIZE, "%s", refusal);
            }
        }
        return 0;
    }
    // A time that is not a number or negative counts as no time at all.
    if (!(maxtime >= 0)) maxtime = 0;

    const position p = root;
    movelist list;
    orderedmoves(p, list);

    gamehistoryentry history[GAMEHISTORYSIZE] = {};
    int32_t playnow = 0;
    char statustext[STATUSTEXTSIZE] = "";
    searchinfo si{};
    si.playnow = &playnow;
    si.statustext = statustext;
    si.maxtime = maxtime;
    si.hardlimit = 40000 * maxtime;
    si.searchmode = mode;
    si.gamehistory = history;

    if (!initialiseondemand(statustext, sizeof statustext)) {
        if (staticevaluation) *staticevaluation = 0;
        if (statusout) std::snprintf(statusout, STATUSTEXTSIZE, "%s", statustext);
        return 0;
    }
    std::printf("\nresetting hashtable");
    std::fflush(stdout);
    clearhashtable();

    hashposition(p, si.hashkey, si.hashlock);
    si.counts = countpieces(p);
    si.starttime = platform::milliseconds();
    const int evaluated = evaluation(p, si.counts, 0, 0, database.maxpieces);
    if (staticevaluation) *staticevaluation = evaluated;

    move best{0, 0, 0, 0};
    int g = 0;
    int previous = 0;
    setsearchthreads(usablethreads(enginestate.values.threads));
    starthelpers(&si, p);
    for (int d = 1; d < 99; d += 2) {
        si.leaves = 0;
        si.leafplies = 0;
        si.iteration = d;
        // g goes in as the first guess and comes back as the value. The depth is in quarter plies:
        // d = 3 searches to 12.
        g = mtdsearch(&si, p, list, g, 4 * d, best);
        bool stop = false;
        // The first pass is exempt, so maxdepth 1 still ends at depth 3, and maxdepth 10 ends at
        // 11, the next odd depth.
        if (d > 1) {
            const double elapsed = (platform::milliseconds() - si.starttime) / 1000.0;
            if (mode == ANALYZE_TIME && elapsed > 0.5 * maxtime) stop = true;
            if (mode == ANALYZE_DEPTH && d >= maxdepth) stop = true;
            if (std::abs(g) > 1900) stop = true;
        }
        // Only the hard time limit raises the local flag: the interrupted
        // iteration does not count.
        if (playnow != 0) {
            // previous is still 0 when the first pass is cut off, so the result is then 0.
            g = previous;
            break;
        }
        if (stop) break;
        previous = g;
    }
    stophelpers();
    if (statusout) std::snprintf(statusout, STATUSTEXTSIZE, "%s", statustext);
    return g;
}

}  // namespace vorn
