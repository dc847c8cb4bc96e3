// The block cache of the endgame databases: cache slots of one block each,
// the block pointer array that tells which slot holds a global block, and
// the least-recently-used list of the slots. Every function here runs with
// the cache's lock held.
#pragma once

#include <cstdint>

#include "db/databasestate.h"

namespace vorn {

enum class fetchresult { cached, notcached, failed };

// The bytes of global block `block`, which is block `fileblock` of the block
// file in slot `file`, made the most recently used. When the block is not in
// the cache: with cacheonly, notcached and nothing changes; otherwise it is
// read into the least recently used slot. A read that fails or comes short
// of what the file holds gives failed and changes nothing.
fetchresult fetchblock(databasestate& db, int64_t block, int file, int64_t fileblock, bool cacheonly,
                       const uint8_t*& bytes);

// Makes a slot the most recently used (the head of the list).
void touchslot(databasestate& db, int32_t slot);

}  // namespace vorn
