// Setting up the endgame databases: which files are there, their index
// files, the global block numbers, the cache and its lists, the preload and
// the open block files.
//
// Every database file has a fixed slot (db2..db7 are 0..5, the eight-piece
// splits 6..20), and its blocks get global numbers after those of the files
// before it that are in use, so that a missing or damaged file never shifts
// another file's blocks or handle.
#include "db/databases.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "db/blockcode.h"
#include "db/databasestate.h"
#include "db/distancefiles.h"
#include "db/indexfile.h"
#include "log/console.h"
#include "platform/platform.h"

namespace vorn {

databasestate database;

namespace {

// The fifteen splits of eight pieces, four a side, white never with more
// kings than black: (bm, bk, wm, wk).
constexpr std::array<std::array<int, 4>, 15> SPLITS = [] {
    std::array<std::array<int, 4>, 15> s{};
    int n = 0;
    for (int bk = 0; bk <= 4; ++bk) {
        for (int wk = 0; wk <= bk; ++wk) s[n++] = {4 - bk, bk, 4 - wk, wk};
    }
    return s;
}();

constexpr int64_t MINCACHEBLOCKS = 2000;
// Files may hold more blocks than the limits table gives for their size, up
// to this many times as many, and within this share of the machine's memory.
constexpr int64_t BLOCKGROWTH = 4;
constexpr uint64_t BLOCKMEMORYSHARE = 4;
// Slots are numbered in 31 bits.
constexpr int64_t MAXCACHEBLOCKS = int64_t{1} << 30;

struct initcontext {
    dblogfunction log;
    dblogfunction consoleline;
    char* progress;
    size_t size;
    int64_t blockbound = 0;  // the most blocks all files may hold together
    std::string boundreason; // why that many

    void console(const std::string& text) const {
        if (consoleline != nullptr) consoleline(text.c_str());
    }

    void write(const std::string& text) const {
        if (log != nullptr) log(text.c_str());
    }
    template <typename... A>
    void status(const char* format, A... args) const {
        if (progress != nullptr && size > 0) std::snprintf(progress, size, format, args...);
    }
};

bool exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

std::string filepath(const std::string& folder, int slot, const char* extension) {
    return platform::joinpath(folder, dbfilename(slot, extension));
}

bool holdsdatabases(const std::string& folder) {
    if (exists(filepath(folder, 0, "idx"))) return true;
    for (int slot = 6; slot < DBFILECOUNT; ++slot) {
        if (exists(filepath(folder, slot, "cpr"))) return true;
    }
    return false;
}

// The largest size whose index files from db2 on are all there; 8 when any
// eight-piece block file is.
int largestsize(const std::string& folder) {
    int largest = 0;
    for (int n = 2; n <= 7 && exists(filepath(folder, n - 2, "idx")); ++n) largest = n;
    for (int slot = 6; slot < DBFILECOUNT; ++slot) {
        if (exists(filepath(folder, slot, "cpr"))) return 8;
    }
    return largest;
}

void releaseregions(databasestate& db) {
    platform::releasememory(db.cache, db.cachebytes);
    platform::releasememory(db.blockslot, db.blockslotbytes);
    platform::releasememory(db.lru, db.lrubytes);
    db.cache = nullptr;
    db.blockslot = nullptr;
    db.lru = nullptr;
    db.cachebytes = db.blockslotbytes = db.lrubytes = 0;
    db.head = db.tail = -1;
}

void resetrecord(databasestate& db) {
    for (dbfile& f : db.files) f = dbfile{};
    clearslices(db.table);
    cleardistances(db.distances);
    db.maxpieces = db.maxperside = db.largest = 0;
    db.maxidx = 0;
    db.maxblocks = db.cachesize = 0;
    db.folder.clear();
    db.details.clear();
    db.indexingbytes = db.totalblocks = db.preloaded = 0;
    db.counts = dbcachecounts{};
    db.loaded = false;
}

// Drops the slices of a file, or those that reach beyond its first `blocks`
// blocks; returns how many.
int dropslices(databasestate& db, int slot, int64_t blocks) {
    int dropped = 0;
    for (dbslice& s : db.table.slices) {
        if (s.inuse == 0 || s.filenumber != slot) continue;
        if (blocks >= 0 && (s.singlevalue != 0 || s.startblock + int64_t{s.nblockstarts} <= blocks)) continue;
        s = dbslice{};
        ++dropped;
    }
    return dropped;
}

// Reads one index file and opens its block file; a file that cannot be used
// leaves its slices out.
void parsefile(databasestate& db, int slot, const initcontext& ctx) {
    dbfile& f = db.files[slot];
    f.indexpath = filepath(db.folder, slot, "idx");
    f.blockpath = filepath(db.folder, slot, "cpr");
    ctx.status("parsing %s", f.indexpath.c_str());
    if (slot >= 6) {
        ctx.write("trying to parse:");
        ctx.write(f.indexpath);
    }
    indexnotes notes;
    const int32_t result = parseindexfile(f.indexpath, db.totalblocks, slot, db.maxidx, db.table, notes);
    if (result == INDEXNOFILE) {
        ctx.write("could not find the expected index file!");
        dropslices(db, slot, -1);
        return;
    }
    if (db.details.size() + f.indexpath.size() + 1 < DBDETAILSMAX) db.details += f.indexpath + "\n";
    ctx.write("found an index file:");
    ctx.write(ctx.progress != nullptr ? ctx.progress : f.indexpath.c_str());
    for (const std::string& line : notes.lines) ctx.write(f.indexpath + ": " + line);
    if (notes.dropped > static_cast<int>(notes.lines.size())) {
        ctx.write(f.indexpath + ": " + std::to_string(notes.dropped - static_cast<int>(notes.lines.size())) +
                  " more lines dropped");
    }
    if (result == INDEXFORMATERROR) {
        ctx.write(f.indexpath + ": format error; the slices after it are not read");
    } else if (notes.stoppedatbody) {
        ctx.write(f.indexpath + ": a line with neither a value nor a block description; the slices after it are "
                                "not read");
    }
    db.indexingbytes += notes.startbytes;
    f.indexblocks = notes.blocks;

    // The block file: present, as long as its index says, and not beyond
    // any real set.
    auto blocks = std::make_unique<std::ifstream>();
    blocks->rdbuf()->pubsetbuf(nullptr, 0);  // blocks are read whole, at random places
    blocks->open(f.blockpath, std::ios::binary);
    if (!*blocks) {
        // Reported with the other slots once the cache is filled.
        dropslices(db, slot, -1);
        return;
    }
    blocks->seekg(0, std::ios::end);
    f.filebytes = std::max<std::streamoff>(0, blocks->tellg());
    blocks->seekg(0);
    const int64_t fileblocks = (f.filebytes + DBBLOCKSIZE - 1) / DBBLOCKSIZE;
    if (fileblocks < f.indexblocks) {
        const int dropped = dropslices(db, slot, fileblocks);
        ctx.write(f.blockpath + " holds " + std::to_string(fileblocks) + " blocks, its index file names " +
                  std::to_string(f.indexblocks) + ": " + std::to_string(dropped) +
                  " slices beyond the end are left out");
        f.indexblocks = fileblocks;
    }
    // The blocks counted are thus on disk (or claimed by a sparse file): the
    // cache and the block pointer array grow to them only within the bound.
    if (db.totalblocks + f.indexblocks > ctx.blockbound) {
        ctx.write(f.indexpath + ": " + std::to_string(f.indexblocks) + " blocks, with the " +
                  std::to_string(db.totalblocks) + " before more than the " + std::to_string(ctx.blockbound) +
                  " the databases may hold (" + ctx.boundreason + "); left out");
        dropslices(db, slot, -1);
        return;
    }
    f.blocks = std::move(blocks);
    f.filebase = db.totalblocks;
    db.totalblocks += f.indexblocks;
    char line[64];
    std::snprintf(line, sizeof line, "  %" PRId64 " blocks", db.totalblocks);
    ctx.write(line);
}

// Which block files are open: "database found:" and the path for each open
// one of db2 to db7, a null slot for each other; with the eight-piece set, a
// console line for each of its splits that is not open.
void reportslots(const databasestate& db, const initcontext& ctx) {
    for (int slot = 0; slot < 6; ++slot) {
        const std::string path = filepath(db.folder, slot, "cpr");
        if (db.files[slot].blocks) {
            ctx.write("database found:");
            ctx.write(path);
        } else {
            char line[600];
            std::snprintf(line, sizeof line, "\ndbfp[%i] is null! (%s)", slot, path.c_str());
            ctx.write(line);
        }
    }
    if (db.largest != 8) return;
    for (int slot = 6; slot < DBFILECOUNT; ++slot) {
        if (db.files[slot].blocks) continue;
        const std::string path = filepath(db.folder, slot, "cpr");
        char line[600];
        std::snprintf(line, sizeof line, "\n%s: dbfp[%i] is null!", path.c_str(), slot);
        ctx.console(line);
        ctx.write(line);
    }
}

// The cache (halved while the memory is not there), the block pointer array
// and the LRU list, in this order; each failure is logged with the system's
// error code. False when the cache does not fit even at its smallest, or
// another part does not fit (the allocations after it are not tried).
bool allocatecache(databasestate& db, const initcontext& ctx) {
    char line[128];
    const auto failed = [&](int code) {
        ctx.write(line);
        std::snprintf(line, sizeof line, "\nerror code %i", code);
        ctx.write(line);
    };
    int64_t slots = std::clamp(db.cachesize, int64_t{1}, MAXCACHEBLOCKS);
    for (;;) {
        db.cache = static_cast<uint8_t*>(db.system.reserve(static_cast<size_t>(slots) * DBBLOCKSIZE));
        if (db.cache != nullptr) break;
        const int code = db.system.lasterror();
        std::snprintf(line, sizeof line, "\ncould not allocate DB cache (%" PRId64 " KB)", slots);
        failed(code);
        if (slots <= MINCACHEBLOCKS) return false;
        slots = std::max(MINCACHEBLOCKS, slots / 2);
    }
    db.cachebytes = static_cast<size_t>(slots) * DBBLOCKSIZE;
    db.cachesize = slots;
    std::snprintf(line, sizeof line, "\nallocated %" PRId64 " KB for DB cache ", slots);
    ctx.write(line);

    if (db.maxblocks > 0) {
        db.blockslot = static_cast<int32_t*>(db.system.reserve(static_cast<size_t>(db.maxblocks) * sizeof(int32_t)));
        if (db.blockslot == nullptr) {
            const int code = db.system.lasterror();
            std::snprintf(line, sizeof line, "\ncould not allocate blockpointer array (%" PRId64 " blocks)",
                          db.maxblocks);
            failed(code);
            return false;
        }
        db.blockslotbytes = static_cast<size_t>(db.maxblocks) * sizeof(int32_t);
    }
    std::snprintf(line, sizeof line, "\nallocated %zu KB for block pointer array", db.blockslotbytes / 1024);
    ctx.write(line);

    db.lru = static_cast<lruentry*>(db.system.reserve(static_cast<size_t>(slots) * sizeof(lruentry)));
    if (db.lru == nullptr) {
        const int code = db.system.lasterror();
        std::snprintf(line, sizeof line, "\ncould not allocate LRU list (%zi KB)",
                      static_cast<ptrdiff_t>(slots * 12 / 1024));
        failed(code);
        return false;
    }
    db.lrubytes = static_cast<size_t>(slots) * sizeof(lruentry);
    std::snprintf(line, sizeof line, "\nallocated %zu KB for LRU linked list", db.lrubytes / 1024);
    ctx.write(line);
    return true;
}

// Fills the cache with the first global blocks, file after file.
void preload(databasestate& db, const initcontext& ctx) {
    for (int slot = 0; slot < DBFILECOUNT; ++slot) {
        dbfile& f = db.files[slot];
        if (!f.blocks || f.filebase >= db.cachesize) continue;
        std::ifstream file(f.blockpath, std::ios::binary);
        if (!file) continue;
        ctx.console(slot < 6 ? "\npreloading " + std::to_string(slot + 2) + "-piece db" : "\npreloading " + f.blockpath);
        const int64_t available = (f.filebytes + DBBLOCKSIZE - 1) / DBBLOCKSIZE;
        const int64_t count = std::min({f.indexblocks, available, db.cachesize - f.filebase});
        for (int64_t j = 0; j < count; ++j) {
            const int64_t b = f.filebase + j;
            if (b % 1024 == 0 || slot >= 6) ctx.status("preload block %" PRId64 " in %s", b, f.blockpath.c_str());
            if (b % 1024 == 0) ctx.console("\nreading block " + std::to_string(b));
            uint8_t* into = db.cache + b * DBBLOCKSIZE;
            file.read(reinterpret_cast<char*>(into), DBBLOCKSIZE);
            const std::streamsize got = file.gcount();
            if (got <= 0) break;
            // The last block of a file may be short; what it lacks is no code.
            std::memset(into + got, NOCODE, static_cast<size_t>(DBBLOCKSIZE - got));
            db.blockslot[b] = static_cast<int32_t>(b + 1);
            ++db.preloaded;
            if (got < DBBLOCKSIZE) break;
        }
    }
}

void linklru(databasestate& db) {
    const int32_t n = static_cast<int32_t>(db.cachesize);
    for (int32_t s = 0; s < n; ++s) {
        const bool held = s < db.maxblocks && db.blockslot[s] == s + 1;
        db.lru[s] = lruentry{held ? s : -1, s + 1 < n ? s + 1 : -1, s - 1};
    }
    db.head = 0;
    db.tail = n - 1;
}

}  // namespace

std::string dbfilename(int slot, const char* extension) {
    char name[32] = "";
    if (slot >= 0 && slot < 6) {
        std::snprintf(name, sizeof name, "db%i.%s", slot + 2, extension);
    } else if (slot >= 6 && slot < DBFILECOUNT) {
        const auto& s = SPLITS[slot - 6];
        std::snprintf(name, sizeof name, "db8_%i%i%i%i.%s", s[0], s[1], s[2], s[3], extension);
    }
    return name;
}

int64_t blockbound(const dblimits& limits, int largest, uint64_t memory, std::string* reason) {
    const int64_t grown = BLOCKGROWTH * limits.maxblocks;
    if (reason != nullptr) {
        *reason = std::to_string(BLOCKGROWTH) + " times the " + std::to_string(limits.maxblocks) + " usual for " +
                  std::to_string(limits.maxpieces) + " pieces";
    }
    if (memory == 0) return grown;
    // Up to six pieces the cache grows with the block pointer array.
    const uint64_t perblock = sizeof(int32_t) + (largest <= 6 ? DBBLOCKSIZE + sizeof(lruentry) : 0);
    const int64_t fitting = static_cast<int64_t>(memory / BLOCKMEMORYSHARE / perblock);
    if (fitting >= grown) return grown;
    const int64_t bound = std::max(limits.maxblocks, fitting);
    if (reason != nullptr) {
        *reason = bound == limits.maxblocks ? "the " + std::to_string(limits.maxblocks) + " usual for " +
                                                  std::to_string(limits.maxpieces) + " pieces"
                                            : "1/" + std::to_string(BLOCKMEMORYSHARE) + " of the " +
                                                  std::to_string(memory / 1048576) + " MB of memory";
    }
    return bound;
}

dblimits limitsforsize(int largest, int64_t cachemb) {
    const int64_t large = std::max<int64_t>(65536, cachemb * 1024);
    if (largest <= 1) return {0, 0, 0, 0, MINCACHEBLOCKS};
    if (largest <= 4) return {4, 3, 100, 250, 2000};
    if (largest == 5) return {5, 3, 500, 2000, 2000};
    if (largest == 6) return {6, 3, 1000, 42000, 42000};
    if (largest == 7) return {7, 4, 31000, 400000, large};
    return {8, 4, 44000, 4600000, large};
}

void dbconsole(const char* text) {
    consolewrite(text);
}

int dbinit(int64_t cachemb, const std::string& folder, char* progress, size_t size, dblogfunction log,
           dblogfunction console, const dbcacheoptions& options) {
    dbfree();
    databasestate& db = database;
    initcontext ctx{log, console, progress, size, 0, {}};

    // The named folder, else the working directory, else the default folder
    // (beside the engine, or the user's data folder of an installed one).
    db.folder = folder;
    if (folder.empty() && !holdsdatabases("")) {
        const std::string fallback = platform::defaultdatabasefolder();
        if (!fallback.empty() && holdsdatabases(fallback)) db.folder = fallback;
    }
    ctx.write("db search path is:");
    ctx.write(db.folder.empty() ? platform::currentdirectory() + " (the working directory)" : db.folder);

    db.largest = largestsize(db.folder);
    const dblimits limits = limitsforsize(db.largest, cachemb);
    db.maxpieces = limits.maxpieces;
    db.maxperside = limits.maxperside;
    db.maxidx = limits.maxidx;
    db.maxblocks = limits.maxblocks;
    db.cachesize = limits.cacheblocks;
    ctx.blockbound = blockbound(limits, db.largest, db.system.physicalmemory(), &ctx.boundreason);

    for (int n = 2; n <= std::min(db.largest, 7); ++n) parsefile(db, n - 2, ctx);
    if (db.largest == 8) {
        for (int slot = 6; slot < DBFILECOUNT; ++slot) parsefile(db, slot, ctx);
    }
    ctx.write("index files parsed");
    if (const std::string note = opendistancefiles(db, ctx.blockbound); !note.empty()) {
        ctx.write(note);
        ctx.console("\n" + note);
    }
    db.distances.log = log;
    if (db.totalblocks > db.maxblocks) {
        // The block pointer array is sized to hold them all.
        ctx.write("the files hold " + std::to_string(db.totalblocks) + " blocks, more than the " +
                  std::to_string(db.maxblocks) + " usual for " + std::to_string(db.maxpieces) +
                  " pieces; the block pointer array holds them all");
        db.maxblocks = db.totalblocks;
    }
    if (options.slots > 0) {
        db.cachesize = options.slots;
    } else if (db.largest <= 6) {
        // Up to six pieces every value block is kept in memory, and the
        // distance blocks up to their share.
        const int64_t distanceblocks = db.distances.blocks;
        const int64_t wanted = db.totalblocks - distanceblocks + std::min(distanceblocks, DISTANCECACHESLOTS);
        if (wanted > db.cachesize) {
            ctx.write("the cache grows to the " + std::to_string(wanted) + " blocks of the files");
            db.cachesize = wanted;
        }
    }
    char line[96];
    std::snprintf(line, sizeof line, "allocated %" PRId64 " KB for indexing", db.indexingbytes / 1024);
    ctx.write(line);

    if (!allocatecache(db, ctx)) {
        ctx.write("the databases are not used");
        dbfree();
        return 0;
    }
    db.loaded = true;
    if (options.preload) preload(db, ctx);
    linklru(db);
    std::snprintf(line, sizeof line, "%" PRId64 " of %" PRId64 " blocks preloaded", db.preloaded, db.totalblocks);
    ctx.write(line);
    reportslots(db, ctx);
    return db.maxpieces;
}

void dbfree() {
    databasestate& db = database;
    {
        const platform::criticalscope held(db.lock);
        ++db.generation;
        releaseregions(db);
        // A lookup may be reading a file with the cache's lock released.
        for (size_t slot = 0; slot < db.files.size(); ++slot) {
            const platform::criticalscope reading(db.readlocks[slot]);
            db.files[slot] = dbfile{};
        }
    }
    resetrecord(db);
}

void dbleave() {
    database.maxpieces = 0;
    database.loaded = false;
}

int dbcachemb() { return database.loaded ? static_cast<int>(database.cachesize / 1024) : 0; }

const char* dbdetails() { return database.details.c_str(); }

dbcachefigures dbcachestate() {
    databasestate& db = database;
    const platform::criticalscope held(db.lock);
    dbcachefigures f;
    if (!db.loaded) return f;
    f.slots = db.cachesize;
    f.blocks = db.totalblocks;
    f.preloaded = db.preloaded;
    f.hits = db.counts.hits;
    f.notcached = db.counts.notcached;
    f.blockreads = db.counts.blockreads;
    f.evictions = db.counts.evictions;
    f.failed = db.counts.failed;
    for (int32_t s = db.head; s >= 0; s = db.lru[s].next) f.held += db.lru[s].block >= 0 ? 1 : 0;
    return f;
}

void dbresetcounts() {
    databasestate& db = database;
    const platform::criticalscope held(db.lock);
    db.counts = dbcachecounts{};
}

double dbhitrate(const dbcachefigures& f) {
    const uint64_t all = f.hits + f.notcached + f.blockreads;
    return all == 0 ? 0.0 : static_cast<double>(f.hits) / static_cast<double>(all);
}

}  // namespace vorn
