// bookgen: each root move's successor refined by null-window searches,
// iteration by iteration, the moves taken best first.
#include "interface/bookgen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "log/console.h"
#include "log/log.h"
#include "platform/platform.h"
#include "search/deepen.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchstate.h"
#include "search/timeman.h"

namespace vorn {
namespace {

// A move more than this far below the best so far is not refined further.
constexpr int INFERIORMARGIN = 120;
// Mode 0 ends early once the best value was 0 this many iterations in a row
// beyond this search depth (quarter plies) and an eighth of the time is spent.
constexpr int DRAWNITERATIONS = 4;
constexpr int DRAWNDEPTH = 84;
constexpr double EARLYBREAKSHARE = 0.125;
constexpr int DEPTHCAP = 4 * BOOKGEN_DEEPEST + 4;  // quarter plies: the deepest iteration searches 384 (97 plies)

bool sound(const position& p) {
    if (p.color != BLACK && p.color != WHITE) return false;
    const uint32_t sets[4] = {p.blackmen, p.blackkings, p.whitemen, p.whitekings};
    uint32_t seen = 0;
    for (const uint32_t s : sets) {
        if (seen & s) return false;
        seen |= s;
    }
    char ignored[STATUSTEXTSIZE];
    return !impossiblematerial(p, ignored, sizeof ignored);
}

// The refinement of one root move's successor: the best value of the other
// moves so far ends it early, and each probe writes the status text.
struct successorprobes {
    const position* child;
    int depth;  // quarter plies
    int best;   // the best root move's value so far
};

bool writesuccessorprobe(void* context, searchinfo* si, const mtdprobe& probe) {
    const successorprobes& s = *static_cast<const successorprobes*>(context);
    char valuetext[32] = "";
    if (probe.value < probe.beta) {
        std::snprintf(valuetext, sizeof valuetext, "value<%i", probe.beta);
    } else {
        std::snprintf(valuetext, sizeof valuetext, "value>%i", probe.beta - 1);
        // The root move is already this much worse than the best one.
        if (probe.value - INFERIORMARGIN > -s.best) return false;
    }
    const double t = elapsedseconds(si);
    char pv[PVTEXTSIZE] = "";
    pvtext(si, *s.child, pv);
    std::snprintf(si->statustext, STATUSTEXTSIZE, "depth %i/%i/%.1f  time %.2fs  %s  nodes %i  %ikN/s  %s",
                  s.depth / 4, si->maxply, si->leafplies / (si->leaves + 0.001), t, valuetext,
                  static_cast<int>(si->nodes), static_cast<int>(si->nodes / (t > 0 ? t : 0.001) / 1000), pv);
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

// One bookgen run: the root, its moves and their successors' lists, and the
// values the host gets back.
struct bookgenrun {
    position p;
    searchinfo si;
    nodecontext rootcontext;
    movelist rootlist;
    int n = 0;
    std::vector<movelist> successors;
    int32_t* values;
};

// No position before the root can repeat: the history holds only the root.
void rootonlyhistory(gamehistoryentry* history, const nodecontext& root) {
    for (int i = 0; i < 10; ++i) history[i] = gamehistoryentry{0, 1};
    history[10] = gamehistoryentry{root.hashkey, 1};
}

// The root's moves (the captures when there is one), their ordering values
// as the first values, and each successor's ordered list.
void rootmoves(bookgenrun& run) {
    run.n = generatecaptures(run.p, run.rootlist, 0);
    if (run.n == 0) run.n = generatemoves(nullptr, run.p, run.rootlist, 0, 0);
    for (int i = 0; i < run.n; ++i) run.values[i] = run.rootlist.values[i];
}

void successorlists(bookgenrun& run) {
    run.successors.assign(static_cast<size_t>(run.n), movelist{});
    for (int i = 0; i < run.n; ++i)
        orderedmoves(aftermove(run.p, run.rootlist.moves[i]), run.successors[static_cast<size_t>(i)]);
}

// The best-valued root move not yet searched in this iteration (the first
// of equals).
int nextbest(const bookgenrun& run, const bool* done) {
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
int refinemove(bookgenrun& run, int i, int depth, int best) {
    const move& m = run.rootlist.moves[i];
    const position child = aftermove(run.p, m);
    standatchild(run.si, run.rootcontext, m, child);
    starthelpers(&run.si, child);
    successorprobes probes{&child, depth, best};
    move ignored{};
    const int u = mtdsequence(&run.si, child, run.successors[static_cast<size_t>(i)], 0, depth, ignored,
                              writesuccessorprobe, &probes);
    stophelpers();
    return -u;
}

// One iteration over every root move, best first; the best value.
int iterate(bookgenrun& run, int depth) {
    consoleprintf("\n");
    run.si.leaves = 0;
    run.si.leafplies = 0;
    bool done[MAXMOVES] = {};
    int best = -WINSCORE;
    for (int k = 0; k < run.n; ++k) {
        const int i = nextbest(run, done);
        done[i] = true;
        run.values[i] = refinemove(run, i, depth, best);
        if (run.values[i] > best) best = run.values[i];
        char text[MOVETEXTSIZE];
        movetext(run.rootlist.moves[i], run.p, text);
        consoleprintf("[%s %i] ", text, run.values[i]);
    }
    leavechild(&run.si, run.rootcontext);
    return best;
}

// The status line of an iteration of D plies; the seconds it ended at.
double reportiteration(bookgenrun& run, int D, int best, char* statustext) {
    const double t = elapsedseconds(&run.si);
    char pv[PVTEXTSIZE] = "";
    pvtext(&run.si, run.p, pv);
    char valuetext[32];
    std::snprintf(valuetext, sizeof valuetext, "value=%i", best);
    infoline(statustext, 4 * D, t, valuetext, pv, run.si);
    consoleprintf("\n%s", statustext);
    return t;
}

// Whether the run stops after an iteration of D plies (depth in quarter
// plies) that ended t seconds in, with `drawn` iterations valued 0 in a row.
bool stopafter(int mode, int D, int depthlimit, int depth, double t, double seconds, bool earlybreak, int drawn,
               int best) {
    if (D <= 1) return false;
    if (mode == BOOKGEN_TIME) {
        if (pastanalysisstop(t, seconds)) return true;
        if (earlybreak && t > EARLYBREAKSHARE * seconds && drawn > DRAWNITERATIONS && depth > DRAWNDEPTH) {
            consoleprintf("\n* early break");
            return true;
        }
    } else if (mode == BOOKGEN_DEPTH && D >= depthlimit) {
        return true;
    }
    return decided(best);
}

}  // namespace

int bookgenbody(const position& root, int32_t* nmoves, int32_t* values, int mode, int depthlimit, double seconds,
                int* depthreached, bool earlybreak) {
    if (depthreached) *depthreached = 0;
    if (nmoves) *nmoves = 0;
    if (!sound(root) || values == nullptr) return 0;
    seconds = usablebudget(seconds);
    char statustext[STATUSTEXTSIZE] = "";
    if (!initialiseondemand(statustext, sizeof statustext)) return 0;

    gamehistoryentry history[GAMEHISTORYSIZE] = {};
    int32_t playnow = 0;
    bookgenrun run{.p = root,
                   .si = makesearchinfo(root, searchsetup{.gamehistory = history,
                                                          .playnow = &playnow,
                                                          .statustext = statustext,
                                                          .searchmode = mode,
                                                          .maxtime = seconds,
                                                          .hardlimit = analysishardlimit(seconds)}),
                   .rootcontext = {},
                   .rootlist = {},
                   .n = 0,
                   .successors = {},
                   .values = values};
    run.rootcontext = savecontext(&run.si);
    rootonlyhistory(history, run.rootcontext);
    printboardconsole(run.p);

    // The generators' ordering values order the first iteration, the first
    // move (the preferred index) ahead.
    rootmoves(run);
    if (nmoves) *nmoves = run.n;
    startclock(&run.si);
    successorlists(run);

    int best = -WINSCORE;
    int drawn = 0;
    int D = 1;
    for (int depth = 0; depth < DEPTHCAP; depth += 8, D += 2) {
        best = iterate(run, depth);
        drawn = best == 0 ? drawn + 1 : 0;
        if (platform::milliseconds() < run.si.starttime) startclock(&run.si);
        const double t = reportiteration(run, D, best, statustext);
        if (depthreached) *depthreached = D;
        if (stopafter(mode, D, depthlimit, depth, t, seconds, earlybreak, drawn, best)) break;
    }
    return best;
}

}  // namespace vorn
