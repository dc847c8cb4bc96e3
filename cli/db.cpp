// vorn db: the endgame databases' answer for a position, and what the
// set-up found.
#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "db/databases.h"
#include "db/distance.h"
#include "db/distancelookup.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "db/verdict.h"
#include "interface/settings.h"
#include "interface/state.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

// Answers one endgame database question per run: the value of a single position, or with --info a
// report of what the set-up found. dbcommand checks its arguments first, so that a usage error or
// a bad position ends before any database is opened; it then calls dbinit, probes or prints, and
// calls dbfree on both paths. The log callback fills loglines during dbinit, and printinfo reads
// that list together with the global database state, so it has to run between dbinit and dbfree.
constexpr int64_t CACHEMB = 1536;  // the engine's default setting

// keeplog receives only the text, so the list it adds to has to live at file scope.
std::vector<std::string> loglines;
void keeplog(const char* text) { loglines.emplace_back(text); }

// Side 0 is written as b and any other side as w: counts 2,1,1,1 with ranks 0,0 and side 1 give
// "(2,1,1,1,0,0,w)".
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
    if (db.totalblocks == 0) {
        std::printf("cache: %" PRId64 " blocks, %d MB: empty, there are no blocks to hold\n", db.cachesize, dbcachemb());
        return;
    }
    const double share = 100.0 * static_cast<double>(std::min(db.cachesize, db.totalblocks)) /
                         static_cast<double>(db.totalblocks);
    std::printf("cache: %" PRId64 " blocks, %d MB: %s (%.1f%% of the blocks)\n", db.cachesize, dbcachemb(),
                db.cachesize >= db.totalblocks ? "holds every block" : "holds a part, the rest paged from disk",
                share);
}

// The folders the set-up looked in, in turn: the one asked for; else the
// working directory, and when that holds none the default folder (beside
// the program, or the user's data folder of an installed one).
std::vector<std::string> foldersread(const std::string& asked) {
    if (!asked.empty()) return {asked};
    const std::string here = platform::currentdirectory() + " (the working directory)";
    if (!database.folder.empty()) return {here, database.folder};
    const std::string fallback = platform::defaultdatabasefolder();
    if (database.maxpieces > 0 || fallback.empty()) return {here};
    return {here, fallback};
}

// "/a (no such folder) or /b".
std::string folderlist(const std::vector<std::string>& folders, const std::string& asked) {
    std::string text;
    for (const std::string& f : folders) {
        if (!text.empty()) text += " or ";
        text += f;
    }
    std::error_code error;
    if (!asked.empty() && !std::filesystem::is_directory(asked, error)) text += " (no such folder)";
    return text;
}

// The folder the files were read from, as the set-up found it.
std::string folderread() {
    return database.folder.empty() ? platform::currentdirectory() + " (the working directory)" : database.folder;
}

// The log of the set-up, without the lines of files that are not there:
// the list of files says those in words.
void printlog() {
    std::printf("log:\n");
    for (const std::string& line : loglines) {
        const size_t start = line.find_first_not_of('\n');
        if (start == std::string::npos || line.find("is null!") != std::string::npos) continue;
        std::printf("  %s\n", line.c_str() + start);
    }
}

void printfiles() {
    const databasestate& db = database;
    std::printf("largest database: %d pieces (maxpieces %d, at most %d a side)\n", db.largest, db.maxpieces,
                db.maxperside);
    for (int slot = 0; slot < DBFILECOUNT; ++slot) {
        const dbfile& f = db.files[slot];
        if (f.indexpath.empty()) {
            if (slot < 6) {
                std::printf("  no %d-piece files (%s, %s)\n", slot + 2, dbfilename(slot, "idx").c_str(),
                            dbfilename(slot, "cpr").c_str());
            }
            continue;
        }
        std::printf("  %-12s %s, %" PRId64 " blocks from global block %" PRId64 ", block file %" PRId64 " bytes\n",
                    dbfilename(slot, "idx").c_str(), f.blocks ? "in use" : "left out", f.indexblocks, f.filebase,
                    f.filebytes);
    }
}

void printinfo(const std::string& asked) {
    const databasestate& db = database;
    if (db.largest == 0) {
        std::printf("folder: none found\n");
        std::printf("databases: none: no database files in %s\n", folderlist(foldersread(asked), asked).c_str());
    } else {
        std::printf("folder: %s\n", folderread().c_str());
        printfiles();
    }
    std::printf("blocks: %" PRId64 " (at most %" PRId64 "), %" PRId64 " preloaded\n", db.totalblocks, db.maxblocks,
                db.preloaded);
    printcache();
    std::printf("block starts: %" PRId64 " KB\n", db.indexingbytes / 1024);
    printlog();
}

bool readcachemb(const std::string& text, int64_t& mb) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 1 || value > (int64_t{1} << 40)) return false;
    mb = value;
    return true;
}

// Every move with its value by the databases, the best first.
void printmoves(const position& p) {
    const std::vector<dbmoveverdict> rows = dbmovesbyvalue(p);
    if (rows.empty()) {
        std::printf("no move: %s has lost\n", p.color == BLACK ? "Black" : "White");
        return;
    }
    std::printf("moves by the databases:\n");
    for (const dbmoveverdict& r : rows) {
        std::printf("  %-8s %s%s\n", r.text.c_str(), dbvalueword(r.value), dbdistancewords(r.value, r.moves).c_str());
    }
}

// A position whose game is over needs no database: the side to move has
// no move (or no piece) and has lost, or its opponent has no piece left.
bool printgameover(const position& p) {
    const char* mover = p.color == BLACK ? "Black" : "White";
    const char* other = p.color == BLACK ? "White" : "Black";
    movelist list;
    if (legalmoves(p, list) == 0) {
        std::printf("loss: %s has no move, the game is over\n", mover);
        return true;
    }
    if ((p.color == BLACK ? whitepieces(p) : blackpieces(p)) == 0) {
        std::printf("win: %s has no piece left, the game is over\n", other);
        return true;
    }
    return false;
}

}  // namespace

int dbcommand(const arguments& args) {
    CLI::App app{"The endgame databases' value of a position for the side to move, with its slice and index,\n"
                 "and every move's value by the databases (a position with a capture to make resolved\n"
                 "through its captures); with --info what the databases' set-up found.",
                 "vorn db"};
    setupcommand(app, "vorn db W:WK23:B18,K1 --dbpath db");
    std::string fen, folder;
    bool info = false;
    auto* fenoption = app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start");
    auto* infooption = app.add_flag("--info", info, "the files, blocks and cache that the set-up found");
    fenoption->excludes(infooption);
    app.add_option("--dbpath", folder, "the databases' folder (default: the stored DBpath)")->type_name("DIR");
    std::string cachetext;
    app.add_option("--cache", cachetext, "the cache of a 7- or 8-piece set in MB")
        ->default_str(std::to_string(CACHEMB))
        ->type_name("MB");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    int64_t cachemb = CACHEMB;
    if (!cachetext.empty() && !readcachemb(cachetext, cachemb)) {
        return usageerror(app, "--cache " + cachetext + ": not a number of MB from 1 up");
    }
    if (!info && fen.empty()) return usageerror(app, "give a FEN or --info");
    if (folder.empty()) {
        loadsettings();
        folder = interfaceglobals.values.dbpath;
    }
    position p{};
    if (!info && !readposition(fen, p)) return 2;

    // One lookup reads the one block it needs: nothing is preloaded.
    char progress[1024] = "";
    dbcacheoptions options;
    options.preload = false;
    dbinit(cachemb, folder, progress, sizeof progress, keeplog, nullptr, options);
    if (info) {
        printinfo(folder);
        dbfree();
        return 0;
    }
    if (printgameover(p)) {
        dbfree();
        return 0;
    }
    dbprobeinfo where;
    const piececount c = countpieces(p);
    const bool covered = database.maxpieces > 0 && c.bm + c.bk + c.wm + c.wk <= database.maxpieces;
    const int value = covered && dbnotstored(p) ? DB_UNKNOWN : dbprobe(p, 0, c, where);
    std::printf("%s%s", dbvalueword(value), dbdistancewords(value, dbconversionmoves(p, value)).c_str());
    if (covered && dbnotstored(p)) {
        const int resolved = dbbestovermoves(p);
        std::printf(" (a capture to make: not stored; by its captures: %s%s)", dbvalueword(resolved),
                    dbdistancewords(resolved, dbconversionmoves(p, resolved)).c_str());
    } else if (where.slice >= 0) {
        std::printf(" slice %d %s", where.slice, keytext(where.key).c_str());
        if (where.singlevalue) {
            std::printf(" single value");
        } else if (where.block >= 0) {
            std::printf(" index %u block %" PRId64, where.index, where.block);
        }
        if (where.mirrored) std::printf(" mirrored");
    } else if (database.maxpieces == 0) {
        std::printf(": no databases in %s", folderlist(foldersread(folder), folder).c_str());
    } else {
        std::printf(" (beyond the databases)");
    }
    std::printf("\n");
    if (database.maxpieces > 0 && c.bm + c.bk + c.wm + c.wk <= database.maxpieces) printmoves(p);
    dbfree();
    return 0;
}

}  // namespace vorn::cli
