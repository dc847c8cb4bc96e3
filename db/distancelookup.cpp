// The lookup of the distance files: the stored orientation, the slice, the
// block by bisection over the slice's block starts, the cache and the code.
#include "db/distancelookup.h"

#include <algorithm>
#include <string>

#include "board/captures.h"
#include "board/moves.h"
#include "db/blockcache.h"
#include "db/distance.h"
#include "db/distancecode.h"
#include "db/distancefile.h"
#include "db/lookup.h"
#include "db/resolve.h"

namespace vorn {
namespace {

// A read that failed its checksum, or a code that breaks its rules.
constexpr int DAMAGED = -100;

// The first damaged block is said once in the log; every lookup of it
// gives no distance, and the search plays by the values there.
void reportdamaged(int slot, int64_t fileblock) {
    distancetable& t = database.distances;
    if (t.blockwarned.exchange(true) || t.log == nullptr) return;
    const std::string text = "distance files: db" + std::to_string(slot - DISTANCESLOT + 2) + ".dtc block " +
                             std::to_string(fileblock) + " is damaged; its positions play by their values alone";
    t.log(text.c_str());
}

}  // namespace

int dbdistance(const position& p, int cacheonly) {
    const databasestate& db = database;
    if (!db.distances.present) return DTC_UNKNOWN;
    const piececount c = countpieces(p);
    if (c.bm + c.bk + c.wm + c.wk > db.maxpieces || c.bm + c.bk > db.maxperside || c.wm + c.wk > db.maxperside) {
        return DTC_UNKNOWN;
    }
    const canonicalposition cp = canonicalise(p, c);
    if (!isslicekeyinrange(cp.key)) return DTC_UNKNOWN;
    const distanceentry& s = db.distances.slices[static_cast<size_t>(slicenumber(cp.key))];
    if (s.inuse == 0 || !db.files[static_cast<size_t>(s.slot)].blocks) return DTC_UNKNOWN;
    if (s.single >= 0) return s.single == NODISTANCE ? DTC_NONE : s.single;

    const uint32_t index = positionindex(cp.p, cp.key);
    const uint32_t* starts = db.distances.starts.data() + s.firststart;
    const uint32_t* found = std::upper_bound(starts, starts + s.nstarts, index);
    const int32_t lo = static_cast<int32_t>(found - starts) - 1;
    const dbfile& f = db.files[static_cast<size_t>(s.slot)];
    const int64_t fileblock = int64_t{s.startblock} + lo;
    const int64_t block = f.filebase + fileblock;
    if (block >= db.maxblocks) return DTC_UNKNOWN;

    const int d = withblock(database, block, s.slot, fileblock, cacheonly != 0, DTC_NOTCACHED, DAMAGED,
                            [&](const uint8_t* bytes) {
                                const int decoded = decodedistance(bytes, lo == 0 ? static_cast<int>(s.startoffset) : 0,
                                                                 starts[lo], index, DBBLOCKSIZE);
                                return decoded < 0 ? DAMAGED : decoded;
                            });
    if (d == DAMAGED) reportdamaged(s.slot, fileblock);
    return d == DTC_NOTCACHED ? d : d < 0 ? DTC_UNKNOWN : d == NODISTANCE ? DTC_NONE : d;
}

int dbresolveddistance(const position& p, int value) {
    if ((p.color == BLACK ? blackpieces(p) : whitepieces(p)) == 0) return 0;
    if (!hascapture(p)) return dbdistance(p, 0);
    if (value == DB_WIN) return 0;
    if (value != DB_LOSS) return DTC_NONE;
    // Every capture of a lost position reaches a won one: the slowest.
    movelist list;
    const int n = legalmoves(p, list);
    int slowest = 0;
    for (int i = 0; i < n; ++i) {
        const position c = aftermove(p, list.moves[i]);
        const int d = dbresolveddistance(c, DB_WIN);
        if (d < 0) return d;
        slowest = std::max(slowest, d);
    }
    return slowest;
}

}  // namespace vorn
