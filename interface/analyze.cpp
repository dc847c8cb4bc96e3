// analyze: iterative deepening over MTD(f) with its own stopping rules.
#include "interface/analyze.h"

#include <cstdio>
#include <cstring>

#include "db/lookup.h"
#include "eval/evaluation.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/state.h"
#include "log/console.h"
#include "search/deepen.h"
#include "search/helpers.h"
#include "search/searchoptions.h"
#include "search/search.h"
#include "search/searchstate.h"
#include "search/timeman.h"

namespace vorn {
namespace {

struct analysisdeepening {
    int mode;
    int maxdepth;
    const int32_t* playnow;  // the local flag: only the hard time limit raises it
    int previous;            // the value of the last iteration that counts
};

// From depth 3 on the time (or the depth) and a decided value stop it; the
// interrupted iteration does not count.
int nextanalysisiteration(void* context, searchinfo* si, iterationresult& done) {
    analysisdeepening& a = *static_cast<analysisdeepening*>(context);
    bool stop = false;
    if (done.plies > 1) {
        if (a.mode == ANALYZE_TIME && pastanalysisstop(elapsedseconds(si), si->maxtime)) stop = true;
        if (a.mode == ANALYZE_DEPTH && done.plies >= a.maxdepth) stop = true;
        if (decided(done.value)) stop = true;
    }
    if (*a.playnow != 0) {
        done.value = a.previous;
        return 0;
    }
    if (stop) return 0;
    a.previous = done.value;
    return done.plies + 2 < ITERATIONLIMIT ? done.plies + 2 : 0;
}

}  // namespace

int analyzebody(const position& root, int mode, int maxdepth, double maxtime, int32_t* staticevaluation,
                char* statusout) {
    char refusal[STATUSTEXTSIZE];
    if ((root.color != BLACK && root.color != WHITE) || impossiblematerial(root, refusal, sizeof refusal)) {
        if (staticevaluation) *staticevaluation = 0;
        if (statusout) {
            if (root.color != BLACK && root.color != WHITE) {
                std::snprintf(statusout, STATUSTEXTSIZE, "the side to move must be 1 (white) or 2 (black), not %i",
                              root.color);
            } else {
                std::snprintf(statusout, STATUSTEXTSIZE, "%s", refusal);
            }
        }
        return 0;
    }
    maxtime = usablebudget(maxtime);

    const position p = root;
    gamehistoryentry history[GAMEHISTORYSIZE] = {};
    int32_t playnow = 0;
    char statustext[STATUSTEXTSIZE] = "";

    if (!initialiseondemand(statustext, sizeof statustext)) {
        if (staticevaluation) *staticevaluation = 0;
        if (statusout) std::snprintf(statusout, STATUSTEXTSIZE, "%s", statustext);
        return 0;
    }
    consoleprintf("\nresetting hashtable");
    clearhashtable();
    // The root's order uses the evaluation's ordering values: only now, with
    // the engine initialised, are they built on the first call of a process.
    movelist list;
    orderedmoves(p, list);

    searchinfo si = makesearchinfo(p, searchsetup{.gamehistory = history,
                                                  .playnow = &playnow,
                                                  .statustext = statustext,
                                                  .searchmode = mode,
                                                  .maxtime = maxtime,
                                                  .hardlimit = analysishardlimit(maxtime)});
    const int evaluated = evaluation(p, si.counts, 0, 0, database.maxpieces);
    if (staticevaluation) *staticevaluation = evaluated;

    move best{0, 0, 0, 0};
    analysisdeepening rules{mode, maxdepth, &playnow, 0};
    setsearchthreads(usablethreads(interfaceglobals.values.threads));
    choosesearch(interfaceglobals.values.search);
    starthelpers(&si, p);
    const int g = deepen(&si, p, list, 1, false, best, nextanalysisiteration, &rules);
    stophelpers();
    if (statusout) std::snprintf(statusout, STATUSTEXTSIZE, "%s", statustext);
    return g;
}

}  // namespace vorn
