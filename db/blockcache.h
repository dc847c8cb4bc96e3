// The block cache of the endgame databases: cache slots of one block each,
// the block pointer array that tells which slot holds a global block, and
// the least-recently-used list of the slots. The cache's lock guards all of
// them; a block file is read under that file's own read lock, never under
// the cache's, so that one thread's disk read does not stall the lookups of
// the others.
#pragma once

#include <cstdint>

#include "db/databasestate.h"

namespace vorn {

enum class fetchresult { cached, notcached, failed };

// With the cache's lock held: the bytes of global block `block`, which is
// block `fileblock` of the block file in slot `file`, made the most recently
// used. When the block is not in the cache: with cacheonly, notcached and
// nothing changes; otherwise it is read into the least recently used slot
// (under the lock). A read that fails or comes short of what the file holds
// gives failed and changes nothing.
fetchresult fetchblock(databasestate& db, int64_t block, int file, int64_t fileblock, bool cacheonly,
                       const uint8_t*& bytes);

// Makes a slot the most recently used (the head of the list).
void touchslot(databasestate& db, int32_t slot);

// Reads a block of a file into the buffer under the file's read lock (not
// the cache's): false when the file is not open, gives less than it holds,
// or a distance block fails its checksum.
bool readfileblock(databasestate& db, int file, int64_t fileblock, uint8_t* buffer);

// The steps of a lookup's block for withblock below, each with the cache's
// lock held. A hit gives the cached bytes and counts it; a miss gives null
// and counts a memory-only lookup's miss or the read to come.
const uint8_t* cachedblock(databasestate& db, int64_t block, bool cacheonly);
// Puts a block read from its file into the least recently used slot, unless
// the set-up changed since `generation` or another thread put it in first;
// counts a failed read instead when read is false.
void storeblock(databasestate& db, int64_t block, const uint8_t* buffer, bool read, uint64_t generation);

// Decodes with the block's bytes: a cached block under the cache's lock, a
// block not cached read from its file with the lock released, then stored
// and decoded from the copy read. Gives notcached for a memory-only lookup
// whose block is not in memory, failed for a read that failed.
template <typename decoder>
int withblock(databasestate& db, int64_t block, int file, int64_t fileblock, bool cacheonly, int notcached,
              int failed, decoder decode) {
    uint64_t generation = 0;
    {
        const platform::criticalscope held(db.lock);
        if (const uint8_t* bytes = cachedblock(db, block, cacheonly)) return decode(bytes);
        if (cacheonly) return notcached;
        generation = db.generation;
    }
    uint8_t buffer[DBBLOCKSIZE];
    const bool read = readfileblock(db, file, fileblock, buffer);
    {
        const platform::criticalscope held(db.lock);
        storeblock(db, block, buffer, read, generation);
    }
    return read ? decode(buffer) : failed;
}

}  // namespace vorn
