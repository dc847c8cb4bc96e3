// The state of the endgame databases: the limits of the largest database
// found, the slice table, the block files, the block cache with its block
// pointer array and least-recently-used list, and the lock of the cache. One
// record, filled by dbinit and emptied by dbfree.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/indexfile.h"
#include "platform/platform.h"

namespace vorn {

// Slots of the block files: db2..db7 are 0..5, the fifteen material splits
// of eight pieces 6..20, the distance files db2.dtc..db7.dtc 21..26; the
// rest stay empty.
constexpr int DBFILESLOTS = 50;
constexpr int DBFILECOUNT = 21;
constexpr int DISTANCESLOT = 21;  // the slot of db2.dtc
constexpr int DISTANCEFILES = 6;

struct dbfile {
    std::string indexpath;
    std::string blockpath;
    std::unique_ptr<std::ifstream> blocks;  // the open block file, none when it is left out
    int64_t filebase = 0;                   // global number of its block 0
    int64_t indexblocks = 0;                // blocks its slices occupy
    int64_t filebytes = 0;                  // size of the block file
    int64_t firstblock = 0;                 // the file block of its block 0 (a distance file's head comes first)
    std::vector<uint32_t> blocksums;        // a distance file's checksum of each block, checked on reading
};

// One slice of the distance files as the lookup finds it (distancefile.h):
// one distance for the whole slice (single >= 0), or its code from block
// startblock (of its file), byte startoffset, with nstarts block starts in
// the pool from firststart.
struct distanceentry {
    int32_t inuse = 0;
    int32_t single = -1;
    int32_t slot = 0;
    uint32_t startblock = 0;
    uint32_t startoffset = 0;
    uint32_t nstarts = 0;
    uint32_t firststart = 0;
};

// The distance files found by the set-up: the slices, the block-start pool,
// and what became of each file.
struct distancetable {
    bool present = false;  // at least one distance file is in use
    std::vector<distanceentry> slices = std::vector<distanceentry>(SLICECOUNT);
    std::vector<uint32_t> starts;
    int64_t blocks = 0;      // blocks of the distance files in use
    std::string notes;       // one line for each file missing or left out
    std::atomic<bool> blockwarned{false};  // a damaged block was reported
    // The set-up's log, told once of the first damaged block a lookup finds.
    void (*log)(const char* text) = nullptr;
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
    distancetable distances;

    uint8_t* cache = nullptr;      // cachesize slots
    int32_t* blockslot = nullptr;  // maxblocks entries: 1 + the slot holding the block, 0 for none
    lruentry* lru = nullptr;       // cachesize entries
    int32_t head = -1;
    int32_t tail = -1;
    size_t cachebytes = 0, blockslotbytes = 0, lrubytes = 0;
    dbcachecounts counts;          // what lookups found in the cache since the set-up
    platform::criticalsection lock;
    // One per file slot: a file is read, and released, under its own lock
    // (a lookup reads with the cache's lock released). Never reset.
    std::array<platform::criticalsection, DBFILESLOTS> readlocks;
    uint64_t generation = 0;  // counts set-ups and releases, under the cache's lock
    dbsystemcalls system;
};
extern databasestate database;

}  // namespace vorn
