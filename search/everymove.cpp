// The search of every root move.
#include "search/everymove.h"

#include <vector>

#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "log/console.h"
#include "platform/platform.h"
#include "search/deepen.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/statusline.h"
#include "search/timeman.h"

namespace vorn {
namespace {

// A time goal ends early once the best value was 0 this many iterations in
// a row beyond this search depth (quarter plies) and an eighth of the time
// is spent.
constexpr int DRAWNITERATIONS = 4;
constexpr int DRAWNDEPTH = 84;
constexpr double EARLYBREAKSHARE = 0.125;

// One search of every move: the root, its moves and their successors'
// lists, the values the caller gets back and the state of the rule.
struct everymoverun {
    const position* p;
    const movelist* rootlist;
    int n;
    int32_t* values;
    everymoverequest request;
    nodecontext rootcontext;
    std::vector<movelist> successors;
    everymoveresult found;
    int drawn = 0;  // iterations valued 0 in a row
};

// The refinement of one root move's successor: the best value of the other
// moves so far ends it early, and each probe leaves its record.
struct successorprobes {
    const position* child;
    int depth;  // quarter plies
    int best;   // the best root move's value so far
};

bool recordsuccessorprobe(void* context, searchinfo* si, const mtdprobe& probe) {
    const successorprobes& s = *static_cast<const successorprobes*>(context);
    const bool below = probe.value < probe.beta;
    // The root move is already this much worse than the best one.
    if (!below && probe.value - INFERIORMARGIN > -s.best) return false;
    const double t = elapsedseconds(si);
    si->result = recordsearch(si, *s.child, s.depth, t, below ? probe.beta : probe.beta - 1,
                              below ? valuebound::below : valuebound::above);
    si->hasresult = true;
    writestatusline(si->statustext, si->result);
    return true;
}

// The record stands at the root's child that m leads to, still at ply 0:
// each child is searched as a root of its own.
void standatchild(searchinfo& si, const nodecontext& root, const move& m, const position& child) {
    si.hashkey = root.hashkey;
    si.hashlock = root.hashlock;
    hashmove(m, si.hashkey, si.hashlock);
    si.counts = countpieces(child);
}

void successorlists(everymoverun& run) {
    run.successors.assign(static_cast<size_t>(run.n), movelist{});
    for (int i = 0; i < run.n; ++i)
        orderedmoves(aftermove(*run.p, run.rootlist->moves[i]), run.successors[static_cast<size_t>(i)]);
}

// The best-valued root move not yet searched in this iteration (the first
// of equals).
int nextbest(const everymoverun& run, const bool* done) {
    int i = -1;
    int top = -WINSCORE;
    for (int j = 0; j < run.n; ++j) {
        if (!done[j] && (i < 0 || run.values[j] > top)) {
            top = run.values[j];
            i = j;
        }
    }
    return i;
}

// Refines root move i's successor at depth (quarter plies), the helpers
// searching beside the calling thread; its value, for the root's side.
int refinemove(everymoverun& run, searchinfo* si, int i, int depth, int best) {
    const move& m = run.rootlist->moves[i];
    const position child = aftermove(*run.p, m);
    standatchild(*si, run.rootcontext, m, child);
    starthelpers(si, child);
    successorprobes probes{&child, depth, best};
    move ignored{};
    const int u = mtdsequence(si, child, run.successors[static_cast<size_t>(i)], 0, depth, ignored,
                              recordsuccessorprobe, &probes);
    stophelpers();
    return -u;
}

// One iteration of `depth` quarter plies over every root move, best first,
// the successors a ply less deep; the best value.
int everymoveiteration(void* context, searchinfo* si, const position&, movelist&, int depth, int, move&) {
    everymoverun& run = *static_cast<everymoverun*>(context);
    consoleprintf("\n");
    bool done[MAXMOVES] = {};
    int best = -WINSCORE;
    for (int k = 0; k < run.n; ++k) {
        const int i = nextbest(run, done);
        done[i] = true;
        run.values[i] = refinemove(run, si, i, depth - 4, best);
        if (run.values[i] > best) best = run.values[i];
        char text[MOVETEXTSIZE];
        movetext(run.rootlist->moves[i], *run.p, text);
        consoleprintf("[%s %i] ", text, run.values[i]);
    }
    leavechild(si, run.rootcontext);
    return best;
}

// The status record and line of an iteration of `plies`; the seconds it
// ended at.
double reportiteration(const everymoverun& run, searchinfo* si, int plies, int best) {
    const double t = elapsedseconds(si);
    si->result = recordsearch(si, *run.p, 4 * plies, t, best, valuebound::exact);
    si->hasresult = true;
    writestatusline(si->statustext, si->result);
    consoleprintf("\n%s", si->statustext ? si->statustext : "");
    return t;
}

// Whether the limits end the search after an iteration of `plies` that
// ended t seconds in.
bool limitsreached(const everymoverun& run, int plies, double t, int best) {
    if (plies <= 1) return false;
    const searchlimits& l = run.request.limits;
    if (l.goal == searchgoal::time) {
        if (pastanalysisstop(t, l.seconds)) return true;
        if (run.request.earlybreak && t > EARLYBREAKSHARE * l.seconds && run.drawn > DRAWNITERATIONS &&
            4 * plies - 4 > DRAWNDEPTH) {
            consoleprintf("\n* early break");
            return true;
        }
    } else if (l.goal == searchgoal::depth && plies >= l.plies) {
        return true;
    }
    return decided(best);
}

int nexteverymoveiteration(void* context, searchinfo* si, iterationresult& done) {
    everymoverun& run = *static_cast<everymoverun*>(context);
    run.drawn = done.value == 0 ? run.drawn + 1 : 0;
    // A clock that went back restarts the search's time.
    if (platform::milliseconds() < si->starttime) startclock(si);
    const double t = reportiteration(run, si, done.plies, done.value);
    run.found = everymoveresult{done.value, done.plies};
    if (limitsreached(run, done.plies, t, done.value)) return 0;
    return done.plies + 2 <= EVERYMOVEDEEPEST ? done.plies + 2 : 0;
}

}  // namespace

everymoveresult everymovesearch(searchinfo* si, const position& p, const movelist& list, int n, int32_t* values,
                                const everymoverequest& request) {
    everymoverun run{&p, &list, n, values, request, savecontext(si), {}, {}, 0};
    startclock(si);
    successorlists(run);
    movelist root = list;
    move best{};
    deepen(si, p, root, 1, best, deepening{everymoveiteration, nexteverymoveiteration, &run});
    return run.found;
}

}  // namespace vorn
