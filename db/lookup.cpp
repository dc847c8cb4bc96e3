// Endgame database lookup: the stored orientation, the slice, the index of
// the position, the block that holds it (by bisection over the slice's block
// starts), the cache and the byte code.
#include "db/lookup.h"

#include "db/blockcache.h"
#include "db/blockcode.h"

namespace vorn {

int dbprobe(const position& p, int cacheonly, const piececount& counts, dbprobeinfo& info) {
    const databasestate& db = database;
    if (counts.bm + counts.bk + counts.wm + counts.wk > db.maxpieces || counts.bm + counts.bk > db.maxperside ||
        counts.wm + counts.wk > db.maxperside) {
        return DB_UNKNOWN;
    }
    // The key comes from the position itself, so that counts that do not
    // match it cannot name a slice outside the table.
    const canonicalposition c = canonicalise(p, countpieces(p));
    if (!isslicekeyinrange(c.key)) return DB_UNKNOWN;
    info.key = c.key;
    info.slice = slicenumber(c.key);
    info.mirrored = c.mirrored;
    const dbslice& s = db.table.slices[info.slice];
    if (s.inuse == 0 || !db.files[s.filenumber].blocks) return DB_UNKNOWN;
    if (s.singlevalue != 0) {
        info.singlevalue = true;
        return s.singlevalue;
    }

    const uint32_t index = positionindex(c.p, c.key);
    info.index = index;
    const uint32_t* starts = blockstartsof(db.table, s);
    int32_t lo = 0, hi = s.nblockstarts;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (starts[mid] > index) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    const int64_t block = s.filebase + s.startblock + lo;
    info.block = block;
    if (block >= db.maxblocks) return DB_UNKNOWN;
    const blockspan span{starts[lo], lo == 0 ? s.startoffset : 0, lo + 1 < s.nblockstarts ? int64_t{starts[lo + 1]} : -1};

    return withblock(database, block, s.filenumber, int64_t{s.startblock} + lo, cacheonly != 0, DB_NOTCACHED,
                     DB_UNKNOWN, [&](const uint8_t* bytes) { return decodeblockvalue(bytes, span, index); });
}

int dblookup(const position& p, int cacheonly, const piececount& counts) {
    dbprobeinfo info;
    return dbprobe(p, cacheonly, counts, info);
}

}  // namespace vorn
