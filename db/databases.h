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

// Finds the databases in folder (empty: the working directory, and when that
// holds none, the "db" folder beside the engine's library or program), reads
// their index files, sets up a cache of cachemb MB (only the 7- and 8-piece
// databases use the setting), fills it with the first blocks and opens the
// block files. An earlier set-up is released first. Progress goes into the
// text of the given size, log lines to log and the preload's progress lines
// to console (each when not null; the standard output by default). Returns
// the largest number of pieces covered, 0 for none.
void dbconsole(const char* text);
int dbinit(int64_t cachemb, const std::string& folder, char* progress, size_t size, dblogfunction log,
           dblogfunction console = dbconsole);

// Releases the cache memory and closes the block files, under the cache's
// lock; nothing happens when nothing is set up.
void dbfree();

// At the end of the process: forgets the databases without taking the lock
// or releasing anything, which the system does (another thread may have
// been stopped while holding the lock).
void dbleave();

// The cache in MB (slots / 1024), 0 when nothing is set up.
int dbcachemb();

// The index files found, each followed by a line break (at most
// DBDETAILSMAX - 1 bytes).
constexpr size_t DBDETAILSMAX = 4096;
const char* dbdetails();

// The name of a database file of a slot 0..DBFILECOUNT-1 ("db5", "db8_2231")
// with the extension.
std::string dbfilename(int slot, const char* extension);

}  // namespace vorn
