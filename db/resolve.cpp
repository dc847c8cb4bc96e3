// Values the databases give through the moves of a position.
#include "db/resolve.h"

#include "board/captures.h"
#include "board/moves.h"
#include "db/lookup.h"

namespace vorn {

int dbbestovermoves(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    bool draw = false;
    for (int i = 0; i < n; ++i) {
        const int v = dbresolvedvalue(aftermove(p, list.moves[i]));
        if (v == DB_LOSS) return DB_WIN;
        // The order of the list matters here: an unknown successor met ahead of a lost one ends
        // the loop with unknown.
        if (v == DB_UNKNOWN) return DB_UNKNOWN;
        if (v == DB_DRAW) draw = true;
    }
    // Without a legal move the loop never runs and the side to move has lost.
    return draw ? DB_DRAW : DB_LOSS;
}

int dbresolvedvalue(const position& p) {
    if ((p.color == BLACK ? blackpieces(p) : whitepieces(p)) == 0) return DB_LOSS;
    const piececount c = countpieces(p);
    if (c.bm + c.bk + c.wm + c.wk > database.maxpieces) return DB_UNKNOWN;
    if (!hascapture(p)) return dblookup(p, 0, c);
    // Each capture removes a piece, so this mutual recursion comes to an end.
    return dbbestovermoves(p);
}

}  // namespace vorn
