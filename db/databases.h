// Setting up and releasing the endgame databases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

// Receives one log line (the databases keep no log of their own).
using dblogfunction = void (*)(const char* text);

// The limits that follow from the largest database size found.
struct dblimits {
    int maxpieces;
    int maxperside;
    int32_t maxidx;
    int64_t maxblocks;
    int64_t cacheblocks;
};
dblimits limitsforsize(int largest, int64_t cachemb);

// The most blocks the files of a set may hold together: as many as they need
// beyond the limits' maxblocks (the block pointer array, and up to six pieces
// the cache, grow to them), but at most 4 times maxblocks and, when the
// machine's memory is known (not 0), what fits in a quarter of it, never
// less than maxblocks itself. The reason for the bound goes into reason.
int64_t blockbound(const dblimits& limits, int largest, uint64_t memory, std::string* reason = nullptr);

// How dbinit sets up the cache beyond the DBcachesize setting.
struct dbcacheoptions {
    int64_t slots = 0;    // exactly this many cache slots whatever the size (0: the rules above)
    bool preload = true;  // fill the cache with the first blocks (a single lookup needs none)
};

// Finds the databases in folder (empty: the working directory, and when that
// holds none, platform::defaultdatabasefolder()), reads
// their index files, sets up a cache of cachemb MB (only the 7- and 8-piece
// databases use the setting), fills it with the first blocks and opens the
// block files. An earlier set-up is released first. Progress goes into the
// text of the given size, log lines to log and the preload's progress lines
// to console (each when not null; the standard output by default). Returns
// the largest number of pieces covered, 0 for none.
void dbconsole(const char* text);
int dbinit(int64_t cachemb, const std::string& folder, char* progress, size_t size, dblogfunction log,
           dblogfunction console = dbconsole, const dbcacheoptions& options = {});

// Releases the cache memory and closes the block files, under the cache's
// lock; nothing happens when nothing is set up.
void dbfree();

// At the end of the process: forgets the databases without taking the lock
// or releasing anything, which the system does (another thread may have
// been stopped while holding the lock).
void dbleave();

// The cache in MB (slots / 1024), 0 when nothing is set up.
int dbcachemb();

// What the cache holds and what the lookups found in it since the set-up or
// the last dbresetcounts, read under the cache's lock.
struct dbcachefigures {
    int64_t slots = 0;       // cache slots
    int64_t held = 0;        // slots that hold a block
    int64_t blocks = 0;      // blocks of all files in use
    int64_t preloaded = 0;
    uint64_t hits = 0;       // lookups whose block was in the cache
    uint64_t notcached = 0;  // memory-only lookups whose block was not
    uint64_t blockreads = 0; // blocks read from the files
    uint64_t evictions = 0;  // reads that pushed another block out
    uint64_t failed = 0;     // reads that failed
};
dbcachefigures dbcachestate();
// Starts the lookup counts again at 0 (what the cache holds stays).
void dbresetcounts();
// Hits over all lookups that needed a block, 0 when there were none.
double dbhitrate(const dbcachefigures& f);

// The index files found, each followed by a line break (at most
// DBDETAILSMAX - 1 bytes).
constexpr size_t DBDETAILSMAX = 4096;
const char* dbdetails();

// The name of a database file of a slot 0..DBFILECOUNT-1 ("db5", "db8_2231")
// with the extension.
std::string dbfilename(int slot, const char* extension);

}  // namespace vorn
