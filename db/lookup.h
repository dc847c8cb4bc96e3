// Endgame database lookup: win, loss or draw for the side to move.
#pragma once

#include <cstdint>

#include "board/captures.h"
#include "board/position.h"
#include "db/databasestate.h"
#include "db/positionindex.h"

namespace vorn {

// Database value codes, from the side to move's point of view.
constexpr int DB_UNKNOWN = 0;
constexpr int DB_WIN = 1;
constexpr int DB_LOSS = 2;
constexpr int DB_DRAW = 3;
constexpr int DB_NOTCACHED = 4;

// Looks the position up. With cacheonly set, a block not already in memory
// gives DB_NOTCACHED instead of being read. Positions with more pieces than
// the databases cover, or in no loaded database, give DB_UNKNOWN, and so do
// damaged blocks and failed reads.
int dblookup(const position& p, int cacheonly, const piececount& counts);

// Positions whose side to move has a capture are never probed, so the
// databases keep no real value for them (what is stored there is only
// what packs best): true for those.
inline bool dbnotstored(const position& p) { return hascapture(p) != 0; }

// Where a lookup found its answer.
struct dbprobeinfo {
    slicekey key{};        // the slice, in the stored orientation
    int slice = -1;        // its record number, -1 when the lookup stopped before
    bool mirrored = false; // the position was mirrored into the other colour
    bool singlevalue = false;
    uint32_t index = 0;    // the position's index within the slice (with block data)
    int64_t block = -1;    // the global block that holds it
};

// dblookup, telling where the answer came from.
int dbprobe(const position& p, int cacheonly, const piececount& counts, dbprobeinfo& info);

}  // namespace vorn
