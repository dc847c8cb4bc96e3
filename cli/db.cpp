// vorn db: the endgame databases' answer for a position, and what the
// set-up found.
#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "db/databases.h"
#include "db/lookup.h"

namespace vorn::cli {
namespace {

constexpr int64_t CACHEMB = 1536;  // the engine's default setting

std::vector<std::string> loglines;
void keeplog(const char* text) { loglines.emplace_back(text); }

const char* valueword(int value) {
    switch (value) {
        case DB_WIN:
            return "win";
        case DB_LOSS:
            return "loss";
        case DB_DRAW:
            return "draw";
        default:
            return "unknown";
    }
}

std::string keytext(const slicekey& k) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d,%d,%d,%c)", k.bm, k.bk, k.wm, k.wk, k.bmrank, k.wmrank,
                  k.side == 0 ? 'b' : 'w');
    return text;
}

// The cache against the blocks: all of them up to six pieces, a part of a
// larger set, which lookups page in from the block files.
void printcache() {
    const databasestate& db = database;
    const double share = db.totalblocks > 0 ? 100.0 * static_cast<double>(std::min(db.cachesize, db.totalblocks)) /
                                                  static_cast<double>(db.totalblocks)
                                            : 100.0;
    std::printf("cache: %" PRId64 " blocks, %d MB: %s (%.1f%% of the blocks)\n", db.cachesize, dbcachemb(),
                db.cachesize >= db.totalblocks ? "holds every block" : "holds a part, the rest paged from disk",
                share);
}

void printinfo() {
    const databasestate& db = database;
    std::printf("folder: %s\n", db.folder.empty() ? "(the working directory)" : db.folder.c_str());
    std::printf("largest database: %d pieces (maxpieces %d, at most %d a side)\n", db.largest, db.maxpieces,
                db.maxperside);
    for (int slot = 0; slot < DBFILECOUNT; ++slot) {
        const dbfile& f = db.files[slot];
        if (f.indexpath.empty()) continue;
        std::printf("  %-12s %s, %" PRId64 " blocks from global block %" PRId64 ", block file %" PRId64 " bytes\n",
                    dbfilename(slot, "idx").c_str(), f.blocks ? "in use" : "left out", f.indexblocks, f.filebase,
                    f.filebytes);
    }
    std::printf("blocks: %" PRId64 " (at most %" PRId64 "), %" PRId64 " preloaded\n", db.totalblocks, db.maxblocks,
                db.preloaded);
    printcache();
    std::printf("block starts: %" PRId64 " KB\n", db.indexingbytes / 1024);
    std::printf("log:\n");
    for (const std::string& line : loglines) {
        const size_t start = line.find_first_not_of('\n');
        if (start != std::string::npos) std::printf("  %s\n", line.c_str() + start);
    }
}

bool readcachemb(const std::string& text, int64_t& mb) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 1 || value > (int64_t{1} << 40)) return false;
    mb = value;
    return true;
}

}  // namespace

int dbcommand(const arguments& args) {
    const char* usagetext =
        "usage: vorn db FEN [--dbpath DIR] [--cache MB]   or   vorn db --info [--dbpath DIR] [--cache MB]\n"
        "(--cache: the cache of a 7- or 8-piece set, the engine's default 1536)\n";
    std::string fen, folder;
    bool info = false;
    int64_t cachemb = CACHEMB;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dbpath" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (args[i] == "--cache" && i + 1 < args.size() && readcachemb(args[i + 1], cachemb)) {
            ++i;
        } else if (args[i] == "--info") {
            info = true;
        } else if (fen.empty() && args[i].rfind("--", 0) != 0) {
            fen = args[i];
        } else {
            std::fprintf(stderr, "%s", usagetext);
            return 2;
        }
    }
    if (info == !fen.empty()) {
        std::fprintf(stderr, "%s", usagetext);
        return 2;
    }
    position p{};
    if (!info && !readposition(fen, p)) return 2;

    // One lookup reads the one block it needs: nothing is preloaded.
    char progress[1024] = "";
    dbcacheoptions options;
    options.preload = false;
    dbinit(cachemb, folder, progress, sizeof progress, keeplog, nullptr, options);
    if (info) {
        printinfo();
        dbfree();
        return 0;
    }
    dbprobeinfo where;
    const piececount c = countpieces(p);
    const bool covered = database.maxpieces > 0 && c.bm + c.bk + c.wm + c.wk <= database.maxpieces;
    const int value = covered && dbnotstored(p) ? DB_UNKNOWN : dbprobe(p, 0, c, where);
    std::printf("%s", valueword(value));
    if (covered && dbnotstored(p)) {
        std::printf(" (a capture to make: not stored)");
    } else if (where.slice >= 0) {
        std::printf(" slice %d %s", where.slice, keytext(where.key).c_str());
        if (where.singlevalue) {
            std::printf(" single value");
        } else if (where.block >= 0) {
            std::printf(" index %u block %" PRId64, where.index, where.block);
        }
        if (where.mirrored) std::printf(" mirrored");
    } else if (database.maxpieces == 0) {
        std::printf(" (no databases)");
    } else {
        std::printf(" (beyond the databases)");
    }
    std::printf("\n");
    dbfree();
    return 0;
}

}  // namespace vorn::cli
