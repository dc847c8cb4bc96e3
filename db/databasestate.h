// The state of the endgame databases: the limits of the largest database
// found, the slice table, the block files, the block cache with its block
// pointer array and least-recently-used list, and the lock of the cache. One
// record, filled by dbinit and emptied by dbfree.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "db/indexfile.h"
#include "platform/platform.h"

namespace vorn {

// Slots of the block files: db2..db7 are 0..5, the fifteen material splits
// of eight pieces 6..20; the rest stay empty.
constexpr int DBFILESLOTS = 50;
constexpr int DBFILECOUNT = 21;

struct dbfile {
    std::string indexpath;
    std::string blockpath;
    std::unique_ptr<std::ifstream> blocks;  // the open block file, none when it is left out
    int64_t filebase = 0;                   // global number of its block 0
    int64_t indexblocks = 0;                // blocks its slices occupy
    int64_t filebytes = 0;                  // size of the block file
};

// One cache slot's place in the least-recently-used list: the global block
// it holds (-1 for none), the slot used less recently (next, -1 at the tail)
// and the one used more recently (prev, -1 at the head).
struct lruentry {
    int32_t block;
    int32_t next;
    int32_t prev;
};

// The system calls the set-up makes for memory; tests put their own in to
// see allocations fail or a machine of another size. A reset keeps them.
struct dbsystemcalls {
    void* (*reserve)(size_t bytes) = platform::reservememory;
    uint64_t (*physicalmemory)() = platform::physicalmemory;
    int (*lasterror)() = platform::lasterror;
};

// What the lookups that needed a block found, counted under the cache's
// lock from the set-up on (dbinit and dbresetcounts start them at 0).
struct dbcachecounts {
    uint64_t hits = 0;       // the block was in the cache
    uint64_t notcached = 0;  // a memory-only lookup found the block missing
    uint64_t blockreads = 0; // blocks read from the files
    uint64_t evictions = 0;  // of those, reads into a slot that held another block
    uint64_t failed = 0;     // reads that failed or came short
};

struct databasestate {
    int maxpieces = 0;   // the largest number of pieces the databases cover; 0 for none
    int maxperside = 0;
    int largest = 0;     // the largest database size found
    int32_t maxidx = 0;
    int64_t maxblocks = 0;
    int64_t cachesize = 0;  // cache slots of DBBLOCKSIZE bytes
    bool loaded = false;    // dbinit ran since the last release
    std::string folder;     // the folder the files were read from ("" the working directory)
    std::string details;    // the index files found, one a line
    int64_t indexingbytes = 0;
    int64_t totalblocks = 0;
    int64_t preloaded = 0;
    slicetable table;
    std::array<dbfile, DBFILESLOTS> files;

    uint8_t* cache = nullptr;      // cachesize slots
    int32_t* blockslot = nullptr;  // maxblocks entries: 1 + the slot holding the block, 0 for none
    lruentry* lru = nullptr;       // cachesize entries
    int32_t head = -1;
    int32_t tail = -1;
    size_t cachebytes = 0, blockslotbytes = 0, lrubytes = 0;
    dbcachecounts counts;          // what lookups found in the cache since the set-up
    platform::criticalsection lock;
    dbsystemcalls system;
};
extern databasestate database;

}  // namespace vorn
