// Endgame database lookup. No databases are loaded yet, so every position is
// beyond their size and unknown.
#include "db/lookup.h"

namespace vorn {

databasestate database = {};

int dblookup(const position& p, int cacheonly, const piececount& counts) {
    (void)p;
    (void)cacheonly;
    if (counts.bm + counts.bk + counts.wm + counts.wk > database.maxpieces) return DB_UNKNOWN;
    return DB_UNKNOWN;
}

}  // namespace vorn
