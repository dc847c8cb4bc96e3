// Iterative deepening and the MTD(f) sequence.
#include "search/deepen.h"

#include "search/search.h"

namespace vorn {

int mtditeration(void*, searchinfo* si, const position& p, movelist& root, int depth, int estimate, move& best) {
    return mtdsearch(si, p, root, estimate, depth, best);
}

int allscoresiteration(void*, searchinfo* si, const position& p, movelist& root, int depth, int, move& best) {
    return allscoressearch(si, p, root, depth, best);
}

int deepen(searchinfo* si, const position& p, movelist& root, int firstplies, move& best, const deepening& how) {
    int estimate = 0;
    iterationresult done{firstplies, 0};
    for (int plies = firstplies; plies != 0;) {
        si->leaves = 0;
        si->leafplies = 0;
        si->iteration = plies;
        // Depth counts in quarter plies, so an iteration of 3 plies searches to depth 12.
        const int value = how.search(how.context, si, p, root, 4 * plies, estimate, best);
        // Taken before the rule runs, so a value the rule rewrites in done changes what is
        // returned but not the next estimate.
        estimate = value;
        done = iterationresult{plies, value};
        plies = how.rule(how.context, si, done);
    }
    return done.value;
}

int mtdsequence(searchinfo* si, const position& p, movelist& list, int estimate, int depth, move& best,
                probehook hook, void* context) {
    int lower = -WINSCORE;
    int upper = WINSCORE;
    int g = estimate;
    do {
        // A value equal to lower is already proven reachable, so the probe must ask for one more.
        // From estimate 0, a probe returning 5 sets lower to 5; the next has beta 6, and if it
        // returns 5 again, upper meets lower.
        const int beta = g == lower ? g + 1 : g;
        g = firstlevel(si, p, list, depth, beta - 1, beta, best);
        if (g < beta) {
            upper = g;
        } else {
            lower = g;
        }
        // The hook sees the bounds already updated; if it stops here, g may be only a bound.
        if (!hook(context, si, mtdprobe{beta, g, lower, upper})) break;
    } while (lower < upper);
    return g;
}

}  // namespace vorn
