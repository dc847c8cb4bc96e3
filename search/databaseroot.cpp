// The move at a root the databases call won.
#include "search/databaseroot.h"

#include <cstdio>

#include "board/moves.h"
#include "db/distance.h"
#include "db/distancelookup.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "search/search.h"

namespace vorn {
namespace {

// The value claimed for a database win converted in `moves` moves: a win
// beyond any evaluation, less for a longer way.
constexpr int ROOTWINVALUE = 1000;

bool coveredbydatabases(const position& p) {
    const piececount c = countpieces(p);
    return c.bm + c.bk + c.wm + c.wk <= database.maxpieces && c.bm + c.bk <= database.maxperside &&
           c.wm + c.wk <= database.maxperside && (c.bm + c.bk) > 0 && (c.wm + c.wk) > 0;
}

}  // namespace

bool databaserootmove(const position& p, move& best, int& value, char* statustext) {
    if (!dbhasdistances() || !coveredbydatabases(p) || dbresolvedvalue(p) != DB_WIN) return false;
    movelist list;
    const int n = legalmoves(p, list);
    int fewest = MAXDISTANCE + 1;
    for (int i = 0; i < n; ++i) {
        const position c = aftermove(p, list.moves[i]);
        if (dbresolvedvalue(c) != DB_LOSS) continue;
        int d = 0;
        if (!isconversionmove(list.moves[i], p.color)) {
            const int after = dbresolveddistance(c, DB_LOSS);
            if (after < 0) return false;
            d = after + 1;
        }
        if (d < fewest) {
            fewest = d;
            best = list.moves[i];
        }
    }
    if (fewest > MAXDISTANCE) return false;
    value = ROOTWINVALUE - fewest;
    if (statustext != nullptr) {
        const int moves = fewest + 1;
        std::snprintf(statustext, STATUSTEXTSIZE, "database win, converts in %d move%s", moves, moves == 1 ? "" : "s");
    }
    return true;
}

}  // namespace vorn
