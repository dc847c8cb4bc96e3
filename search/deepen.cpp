// Iterative deepening and the MTD(f) sequence.
#include "search/deepen.h"

#include "search/search.h"

namespace vorn {

int deepen(searchinfo* si, const position& p, movelist& root, int firstplies, bool allscores, move& best,
           iterationrule rule, void* context) {
    int estimate = 0;
    iterationresult done{firstplies, 0};
    for (int plies = firstplies; plies != 0;) {
        si->leaves = 0;
        si->leafplies = 0;
        si->iteration = plies;
        int value;
        if (allscores) {
            value = allscoressearch(si, p, root, 4 * plies, best);
        } else {
            value = mtdsearch(si, p, root, estimate, 4 * plies, best);
            estimate = value;
        }
        done = iterationresult{plies, value};
        plies = rule(context, si, done);
    }
    return done.value;
}

int mtdsequence(searchinfo* si, const position& p, movelist& list, int estimate, int depth, move& best,
                probehook hook, void* context) {
    int lower = -WINSCORE;
    int upper = WINSCORE;
    int g = estimate;
    do {
        const int beta = g == lower ? g + 1 : g;
        g = firstlevel(si, p, list, depth, beta - 1, beta, best);
        if (g < beta) {
            upper = g;
        } else {
            lower = g;
        }
        if (!hook(context, si, mtdprobe{beta, g, lower, upper})) break;
    } while (lower < upper);
    return g;
}

}  // namespace vorn
