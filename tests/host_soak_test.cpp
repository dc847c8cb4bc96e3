// A long soak of the shared library as a host uses it: 20,000 getmove calls
// in one process on four threads, with the shipped book and the endgame
// databases, the engine playing games against itself. Every answer is
// checked against the move generator and the resident memory is sampled at
// the start, the middle and the end. The databases are VORN_SOAK_DBPATH's
// (a 6-piece set, say), else a 4-piece set the test generates;
// VORN_SOAK_CALLS sets the number of calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "board/moves.h"
#include "game/askmove.h"
#include "game/enginelibrary.h"
#include "game/legalmoves.h"
#include "interface/vorn.h"
#include "tests/runprogram.h"
#include "tests/hosttool/soakfigures.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using hosttest::databasepieces;
using hosttest::soakfigures;

constexpr int DEFAULTCALLS = 20000;
constexpr double MOVESECONDS = 0.01;
constexpr int THREADS = 4;
// Random plies before the engine takes over a game, and the longest game.
constexpr int RANDOMPLIES = 6;
constexpr int GAMEPLIES = 120;
constexpr int NEWGAME = 1;

int soakcalls() {
    const char* text = std::getenv("VORN_SOAK_CALLS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : DEFAULTCALLS;
}

long long residentbytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The databases to use: VORN_SOAK_DBPATH, else a 4-piece set made here.
std::string databasefolder(std::string& which) {
    const char* given = std::getenv("VORN_SOAK_DBPATH");
    if (given != nullptr && *given != '\0') {
        which = std::string("VORN_SOAK_DBPATH ") + given;
        return given;
    }
    const fs::path folder = fs::temp_directory_path() / "vorn-soak-db";
    fs::remove_all(folder);
    const testing::programoutput made = testing::runvorn("dbgen --pieces 4 --no-progress --out " + folder.string());
    which = "the 4-piece set generated in " + folder.string();
    return made.status == 0 ? folder.string() : "";
}

class soakengine {
  public:
    soakengine() { loadengine(VORN_SHIPPED_LIBRARY_PATH, EXPORT_GETMOVE | EXPORT_ENGINECOMMAND, library_, error_); }
    ~soakengine() { unloadengine(library_); }
    soakengine(const soakengine&) = delete;
    soakengine& operator=(const soakengine&) = delete;

    bool loaded() const { return library_.handle != nullptr; }
    const std::string& loaderror() const { return error_; }

    std::string command(const std::string& line) {
        char reply[VORN_REPLYSIZE] = "";
        library_.enginecommand(line.c_str(), reply);
        return reply;
    }

    // One move in p; false, with what was wrong, unless the answer is the
    // position after a legal move.
    bool move(position& p, int info, std::string& status, std::string& problem) {
        int playnow = 0;
        const enginemove answer = askmove(library_.getmove, p, MOVESECONDS, info, &playnow);
        status = answer.status;
        vorn::move played{};
        if (findmove(p, answer.after, played)) {
            p = answer.after;
            return true;
        }
        problem = "no legal move of " + std::to_string(p.blackmen) + "/" + std::to_string(p.blackkings) + "/" +
                  std::to_string(p.whitemen) + "/" + std::to_string(p.whitekings) + " color " +
                  std::to_string(p.color) + " leads to the answer; status: " + status;
        return false;
    }

  private:
    enginelibrary library_;
    std::string error_;  // why the library could not be loaded
};

// A few random plies from the start, so that games differ.
position gamestart(std::mt19937& rng) {
    position p = startposition();
    const int plies = static_cast<int>(rng() % (RANDOMPLIES + 1));
    movelist list;
    for (int i = 0; i < plies; ++i) {
        const int n = legalmoves(p, list);
        if (n == 0) break;
        p = aftermove(p, list.moves[rng() % static_cast<unsigned>(n)]);
    }
    return p;
}

// Games of the engine against itself until the calls are made.
void playgames(soakengine& engine, int calls, std::mt19937& rng, soakfigures& f) {
    while (f.calls < calls) {
        position p = gamestart(rng);
        ++f.games;
        movelist list;
        for (int ply = 0; ply < GAMEPLIES && f.calls < calls && legalmoves(p, list) > 0; ++ply) {
            std::string status, problem;
            const bool legal = engine.move(p, ply == 0 ? NEWGAME : 0, status, problem);
            ++f.calls;
            if (status.rfind("book", 0) == 0) ++f.bookmoves;  // a book move's text begins with "book"
            if (f.calls == calls / 2) f.middlebytes = residentbytes();
            if (!legal) {
                if (f.illegal++ == 0) f.firstillegal = problem;
                break;
            }
        }
    }
}

TEST(HostSoakSlow, TwentyThousandMovesOnFourThreadsWithTheBookAndTheDatabases) {
    std::string which;
    const std::string databases = databasefolder(which);
    ASSERT_FALSE(databases.empty()) << "no databases: " << which;
    soakengine engine;
    ASSERT_TRUE(engine.loaded()) << engine.loaderror();
    engine.command("set threads " + std::to_string(THREADS));
    engine.command("set dbpath " + databases);
    std::mt19937 rng(20000);
    soakfigures f;
    // The first call initialises the engine: the memory counts from there.
    position p = startposition();
    std::string status, problem;
    ASSERT_TRUE(engine.move(p, NEWGAME, status, problem)) << problem;
    f.startbytes = residentbytes();
    const std::string threads = engine.command("get threads");
    const std::string dbpath = engine.command("get dbpath");
    const std::string about = engine.command("about");
    const int pieces = databasepieces(about);
    const std::string loaded = std::to_string(pieces) + "-piece databases loaded";

    const auto start = std::chrono::steady_clock::now();
    playgames(engine, soakcalls(), rng, f);
    f.endbytes = residentbytes();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf(
        "soak: %d getmove calls in %d games (%d book moves) in %.0f s on %s threads, databases %s (%s, %s); "
        "%d illegal moves; resident memory %lld MB at the start, %lld MB in the middle, %lld MB at the end\n",
        f.calls, f.games, f.bookmoves, seconds, threads.c_str(), dbpath.c_str(), which.c_str(), loaded.c_str(),
        f.illegal, f.startbytes >> 20, f.middlebytes >> 20, f.endbytes >> 20);
    EXPECT_EQ(f.illegal, 0) << f.firstillegal;
    EXPECT_GT(f.bookmoves, 0) << "the book was never used";
    EXPECT_GE(pieces, 4) << "no databases loaded: " << about;
    // The table and the database cache are allocated at the start; what
    // follows must not grow much.
    EXPECT_LT(f.endbytes - f.startbytes, 256ll << 20);
}

}  // namespace
}  // namespace vorn
