// The block cache and its least-recently-used list.
#include "db/blockcache.h"

#include <algorithm>
#include <cstring>

#include "db/blockcode.h"
#include "db/distancefile.h"

namespace vorn {
namespace {

// Reads a block of a file into the buffer, padding a short last block with
// the byte that is no code. False when the file gives less than it holds.
bool readblock(dbfile& f, int64_t fileblock, uint8_t* buffer) {
    // Blocks are counted from the file's firstblock: with 3 there, fileblock 2 starts at 5 *
    // DBBLOCKSIZE.
    const int64_t offset = (f.firstblock + fileblock) * DBBLOCKSIZE;
    if (!f.blocks || offset >= f.filebytes) return false;
    const std::streamsize expected = static_cast<std::streamsize>(std::min<int64_t>(DBBLOCKSIZE, f.filebytes - offset));
    std::ifstream& in = *f.blocks;
    // Flags left by an earlier failed read would make the seek fail too.
    in.clear();
    in.seekg(offset);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(buffer), expected);
    if (in.gcount() != expected) {
        in.clear();
        return false;
    }
    // The padding has to come before the checksum, which is taken over the full block size; a full
    // block pads nothing.
    std::memset(buffer + expected, NOCODE, static_cast<size_t>(DBBLOCKSIZE - expected));
    // A distance file knows the checksum of each block.
    if (!f.blocksums.empty()) {
        if (fileblock < 0 || fileblock >= static_cast<int64_t>(f.blocksums.size())) return false;
        return distanceblocksum(buffer, DBBLOCKSIZE) == f.blocksums[static_cast<size_t>(fileblock)];
    }
    return true;
}

// The block into the least recently used slot.
const uint8_t* placeblock(databasestate& db, int64_t block, const uint8_t* buffer) {
    // The tail is either a slot not yet used (block below 0) or the oldest block, whose blockslot
    // entry must be cleared before its bytes are overwritten.
    const int32_t slot = db.tail;
    lruentry& e = db.lru[slot];
    if (e.block >= 0) {
        db.blockslot[e.block] = 0;
        ++db.counts.evictions;
    }
    touchslot(db, slot);
    e.block = static_cast<int32_t>(block);
    // Entries hold the slot plus one, so that 0 can mean not cached: slot 0 is stored as 1.
    db.blockslot[block] = slot + 1;
    uint8_t* into = db.cache + int64_t{slot} * DBBLOCKSIZE;
    std::memcpy(into, buffer, DBBLOCKSIZE);
    return into;
}

}  // namespace

bool readfileblock(databasestate& db, int file, int64_t fileblock, uint8_t* buffer) {
    // Seek and read share the file's one stream, so another thread must not come between them.
    const platform::criticalscope reading(db.readlocks[static_cast<size_t>(file)]);
    return readblock(db.files[static_cast<size_t>(file)], fileblock, buffer);
}

const uint8_t* cachedblock(databasestate& db, int64_t block, bool cacheonly) {
    const int32_t held = db.blockslot[block];
    if (held != 0) {
        ++db.counts.hits;
        touchslot(db, held - 1);
        return db.cache + int64_t{held - 1} * DBBLOCKSIZE;
    }
    if (cacheonly) {
        ++db.counts.notcached;
    } else {
        ++db.counts.blockreads;
    }
    return nullptr;
}

void storeblock(databasestate& db, int64_t block, const uint8_t* buffer, bool read, uint64_t generation) {
    if (!read) {
        ++db.counts.failed;
        return;
    }
    // The cache's lock was free during the read, so the databases may have been changed or
    // unloaded since. The bytes are then dropped; withblock still decodes from its own copy.
    if (db.generation != generation || !db.loaded || db.cache == nullptr || block >= db.maxblocks) return;
    // A second copy would give one block two slots, and evicting either would clear the entry of
    // the other.
    if (db.blockslot[block] != 0) return;
    placeblock(db, block, buffer);
}

void touchslot(databasestate& db, int32_t slot) {
    // Past this test the slot has a predecessor, so e.prev can be used as an index unchecked; only
    // e.next can be -1, at the tail. In the list 0, 1, 2, touching 2 makes 1 the tail and gives 2,
    // 0, 1.
    if (slot == db.head) return;
    lruentry& e = db.lru[slot];
    db.lru[e.prev].next = e.next;
    if (e.next >= 0) {
        db.lru[e.next].prev = e.prev;
    } else {
        db.tail = e.prev;
    }
    e.prev = -1;
    e.next = db.head;
    db.lru[db.head].prev = slot;
    db.head = slot;
}

fetchresult fetchblock(databasestate& db, int64_t block, int file, int64_t fileblock, bool cacheonly,
                       const uint8_t*& bytes) {
    if (const uint8_t* cached = cachedblock(db, block, cacheonly)) {
        bytes = cached;
        return fetchresult::cached;
    }
    if (cacheonly) return fetchresult::notcached;
    // Reading into a local buffer first means that a failed read evicts nothing. As the cache's
    // lock is held throughout, no generation check is needed before the block is placed.
    uint8_t buffer[DBBLOCKSIZE];
    if (!readfileblock(db, file, fileblock, buffer)) {
        ++db.counts.failed;
        return fetchresult::failed;
    }
    bytes = placeblock(db, block, buffer);
    return fetchresult::cached;
}

}  // namespace vorn
