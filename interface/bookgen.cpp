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

}  // namespace

int bookgenbody(const position& root, int32_t* nmoves, int32_t* values, int mode, int depthlimit, double seconds,
                int* depthreached, bool earlybreak) {
    if (depthreached) *depthreached = 0;
    if (nmoves) *nmoves = 0;
    if (!sound(root) || values == nullptr) return 0;
    seconds = usablebudget(seconds);
    char statustext[STATUSTEXTSIZE] = "";
    if (!initialiseondemand(statustext, sizeof statustext)) return 0;

    // No position before the root can repeat.
    gamehistoryentry history[GAMEHISTORYSIZE] = {};
    int32_t playnow = 0;
    const position p = root;
    searchinfo si = makesearchinfo(p, searchsetup{.gamehistory = history,
                                                  .playnow = &playnow,
                                                  .statustext = statustext,
                                                  .searchmode = mode,
                                                  .maxtime = seconds,
                                                  .hardlimit = analysishardlimit(seconds)});
    const nodecontext rootcontext = savecontext(&si);
    for (int i = 0; i < 10; ++i) history[i] = gamehistoryentry{0, 1};
    history[10] = gamehistoryentry{rootcontext.hashkey, 1};
    printboardconsole(p);

    // The generators' ordering values order the first iteration, the first
    // move (the preferred index) ahead.
    movelist rootlist;
    int n = generatecaptures(p, rootlist, 0);
    if (n == 0) n = generatemoves(nullptr, p, rootlist, 0, 0);
    if (nmoves) *nmoves = n;
    for (int i = 0; i < n; ++i) values[i] = rootlist.values[i];
    startclock(&si);

    std::vector<movelist> successors(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) orderedmoves(aftermove(p, rootlist.moves[i]), successors[static_cast<size_t>(i)]);

    int best = -WINSCORE;
    int drawn = 0;
    int D = 1;
    for (int depth = 0; depth < DEPTHCAP; depth += 8, D += 2) {
        std::printf("\n");
        si.leaves = 0;
        si.leafplies = 0;
        bool done[MAXMOVES] = {};
        best = -WINSCORE;
        for (int k = 0; k < n; ++k) {
            int i = -1;
            int top = -WINSCORE;
            for (int j = 0; j < n; ++j) {
                if (!done[j] && (i < 0 || values[j] > top)) {
                    top = values[j];
                    i = j;
                }
            }
            done[i] = true;
            const move& m = rootlist.moves[i];
            const position child = aftermove(p, m);
            standatchild(si, rootcontext, m, child);
            // With more search threads the helpers search this child's
            // probes beside the calling thread.
            starthelpers(&si, child);

            successorprobes probes{&child, depth, best};
            move ignored{};
            const int u = mtdsequence(&si, child, successors[static_cast<size_t>(i)], 0, depth, ignored,
                                      writesuccessorprobe, &probes);
            stophelpers();
            values[i] = -u;
            if (-u > best) best = -u;
            char text[MOVETEXTSIZE];
            movetext(m, p, text);
            std::printf("[%s %i] ", text, values[i]);
        }
        leavechild(&si, rootcontext);
        drawn = best == 0 ? drawn + 1 : 0;
        if (platform::milliseconds() < si.starttime) startclock(&si);

        const double t = elapsedseconds(&si);
        char pv[PVTEXTSIZE] = "";
        pvtext(&si, p, pv);
        char valuetext[32];
        std::snprintf(valuetext, sizeof valuetext, "value=%i", best);
        infoline(statustext, 4 * D, t, valuetext, pv, si);
        std::printf("\n%s", statustext);
        std::fflush(stdout);
        if (depthreached) *depthreached = D;

        if (D > 1) {
            if (mode == BOOKGEN_TIME) {
                if (pastanalysisstop(t, seconds)) break;
                if (earlybreak && t > EARLYBREAKSHARE * seconds && drawn > DRAWNITERATIONS && depth > DRAWNDEPTH) {
                    std::printf("\n* early break");
                    break;
                }
            } else if (mode == BOOKGEN_DEPTH && D >= depthlimit) {
                break;
            }
            if (decided(best)) break;
        }
    }
    std::fflush(stdout);
    return best;
}

}  // namespace vorn
