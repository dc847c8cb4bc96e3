// The databases' answer for the page.
#include "serve/databaseview.h"

#include "board/captures.h"
#include "board/moves.h"
#include "db/databases.h"
#include "db/lookup.h"
#include "db/resolve.h"

namespace vorn::serve {

// Fills the answer in steps: the value comes first because the distance is looked up for it, and
// covered is set only once the value is known.
bool localdatabaseview(const position& p, databaseanswer& answer) {
    answer = databaseanswer{};
    const piececount c = countpieces(p);
    const int total = c.bm + c.bk + c.wm + c.wk;
    movelist list;
    // With maxpieces at 8, five pieces against four are refused before any move is generated; a
    // side without pieces or moves has already lost.
    if (database.maxpieces == 0 || total > database.maxpieces || c.bm + c.bk == 0 || c.wm + c.wk == 0 ||
        legalmoves(p, list) == 0) {
        return false;
    }
    answer.bycaptures = dbnotstored(p);
    answer.value = dbresolvedvalue(p);
    // On this return bycaptures and value stay filled in, but covered is still false.
    if (answer.value != DB_WIN && answer.value != DB_LOSS && answer.value != DB_DRAW) return false;
    answer.covered = true;
    answer.moves = dbconversionmoves(p, answer.value);
    answer.rows = dbmovesbyvalue(p);
    return true;
}

std::string databasewords(const databaseanswer& answer) {
    std::string text = std::string(dbvalueword(answer.value)) + dbdistancewords(answer.value, answer.moves);
    if (answer.bycaptures) text += " (by its captures)";
    return text;
}

}  // namespace vorn::serve
