// Endgame database lookup: win, loss or draw for the side to move.
#pragma once

#include "board/position.h"

namespace vorn {

// Database value codes, from the side to move's point of view.
constexpr int DB_UNKNOWN = 0;
constexpr int DB_WIN = 1;
constexpr int DB_LOSS = 2;
constexpr int DB_DRAW = 3;
constexpr int DB_NOTCACHED = 4;

// The state of the endgame databases. maxpieces is the largest number of
// pieces the loaded databases cover; 0 while none are loaded.
struct databasestate {
    int maxpieces;
};
extern databasestate database;

// Looks the position up. With cacheonly set, a block not already in memory
// gives DB_NOTCACHED instead of being read. Positions with more pieces than
// the databases cover give DB_UNKNOWN.
int dblookup(const position& p, int cacheonly, const piececount& counts);

}  // namespace vorn
