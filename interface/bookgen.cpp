// bookgen: the search of every root move (search/everymove) for a host.
#include "interface/bookgen.h"

#include <cstdio>

#include "board/captures.h"
#include "board/moves.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/state.h"
#include "log/log.h"
#include "search/everymove.h"
#include "search/search.h"
#include "search/searchoptions.h"
#include "search/searchstate.h"
#include "search/timeman.h"

namespace vorn {
namespace {

bool sound(const position& p) {
    if (p.color != BLACK && p.color != WHITE) return false;
    const uint32_t sets[4] = {p.blackmen, p.blackkings, p.whitemen, p.whitekings};
    uint32_t seen = 0;
    // seen is the union of the sets so far; a set that meets it names a square twice.
    for (const uint32_t s : sets) {
        if (seen & s) return false;
        seen |= s;
    }
    char ignored[STATUSTEXTSIZE];
    return !impossiblematerial(p, ignored, sizeof ignored);
}

// No position before the root can repeat: the history holds only the root.
void rootonlyhistory(gamehistoryentry* history, const searchinfo& si) {
    for (int i = 0; i < 10; ++i) history[i] = gamehistoryentry{0, 1};
    history[10] = gamehistoryentry{si.hashkey, 1};
}

// The root's moves (the captures when there is one), their ordering values
// as the first values.
int rootmoves(const position& p, movelist& list, int32_t* values) {
    int n = generatecaptures(p, list, 0);
    if (n == 0) n = generatemoves(nullptr, p, list, 0, 0);
    for (int i = 0; i < n; ++i) values[i] = list.values[i];
    return n;
}

}  // namespace

int bookgenbody(const position& root, int32_t* nmoves, int32_t* values, int mode, int depthlimit, double seconds,
                int* depthreached, bool earlybreak) {
    if (depthreached) *depthreached = 0;
    if (nmoves) *nmoves = 0;
    if (!sound(root) || values == nullptr) return 0;
    const everymoverequest request{
        searchlimits{.goal = goalofmode(mode), .seconds = usablebudget(seconds), .plies = depthlimit}, earlybreak};
    char statustext[STATUSTEXTSIZE] = "";
    if (!initialiseondemand(statustext, sizeof statustext)) return 0;
    // The book is built with the search the host chose, as its games are played.
    choosesearch(interfaceglobals.values.search);

    gamehistoryentry history[GAMEHISTORYSIZE] = {};
    int32_t playnow = 0;
    searchinfo si = makesearchinfo(root, searchsetup{.gamehistory = history,
                                                     .playnow = &playnow,
                                                     .statustext = statustext,
                                                     .searchmode = request.limits.goal == searchgoal::time
                                                                       ? TIMEDSEARCH
                                                                       : UNTIMEDSEARCH,
                                                     .maxtime = request.limits.seconds,
                                                     .hardlimit = analysishardlimit(request.limits.seconds)});
    rootonlyhistory(history, si);
    printboardconsole(root);

    // The generators' ordering values order the first iteration, the first
    // move (the preferred index) ahead.
    movelist list;
    const int n = rootmoves(root, list, values);
    if (nmoves) *nmoves = n;
    const everymoveresult found = everymovesearch(&si, root, list, n, values, request);
    if (depthreached) *depthreached = found.plies;
    return found.best;
}

}  // namespace vorn
