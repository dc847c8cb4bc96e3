// vorn bench: fixed-depth searches of a fixed set of positions, each with a
// fresh table. The total node count is a signature of the search: it changes
// only when the search (or the evaluation) does.
#include <cstdio>
#include <cstdlib>

#include "board/notation.h"
#include "cli/cli.h"
#include "db/databases.h"
#include "interface/hostboard.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

constexpr int BENCHDEPTH = 17;
constexpr size_t BENCHENTRIES = size_t{1} << 22;  // 32 MB

constexpr const char* BENCHPOSITIONS[] = {
    "B:W21-32:B1-12",                                  // the start
    "W:W17,21,22,23,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,14",
    "B:W18,21,22,23,24,25,26,27,28,29,31,32:B1,2,3,4,5,6,7,8,9,11,12,15",
    "B:W14,19,21,22,24,25,27,28,29,31:B1,3,5,6,7,9,10,11,12,16",
    "W:W15,18,21,23,24,26,27,30,32:B2,3,5,6,8,9,10,12,13",
    "B:W20,22,23,25,26,28,29,30:B1,4,6,7,9,11,12,14",  // a middle game
    "W:W19,23,24,27,28,30:B5,7,10,11,14,16",
    "B:W17,21,26,K3:B6,10,14,K27",                     // kings on both sides
    "W:W22,25,K7,K13:B1,5,K19,K30",
    "B:W24,28,32:B12,16,K2",                           // an endgame
};

}  // namespace

int benchcommand(const arguments& args) {
    int depth = BENCHDEPTH;
    // Without --dbpath the bench uses no databases, so that its node count
    // stays a signature of the search alone. More than one thread searches
    // differently from run to run: the node count is then no signature.
    std::string dbpath;
    int threads = 1;
    bool depthgiven = false, bad = false;
    for (size_t i = 0; i < args.size() && !bad; ++i) {
        if (args[i] == "--dbpath" && i + 1 < args.size()) {
            dbpath = args[++i];
        } else if (args[i] == "--threads" && i + 1 < args.size()) {
            if (!readthreads(args[++i], threads)) return 2;
        } else if (!depthgiven) {
            depthgiven = true;
            bad = !readint(args[i], 1, 60, depth);
        } else {
            bad = true;
        }
    }
    if (bad || (args.size() > 0 && (args.back() == "--dbpath" || args.back() == "--threads"))) {
        std::fprintf(stderr, "usage: vorn bench [DEPTH] [--dbpath DIR] [--threads N]   (DEPTH in plies, 1..60)\n");
        return 2;
    }
    if (!dbpath.empty()) {
        char progress[1024] = "";
        const int pieces = dbinit(1536, dbpath, progress, sizeof progress, nullptr, nullptr);
        std::printf("databases: %d pieces from %s\n", pieces, dbpath.c_str());
    }
    setsearchthreads(threads);
    if (initsearch(BENCHENTRIES) == 0) {
        std::fprintf(stderr, "vorn: no memory for the table\n");
        return 1;
    }
    uint64_t total = 0;
    uint64_t calling = 0;
    double seconds = 0;
    for (const char* text : BENCHPOSITIONS) {
        position p;
        if (!readposition(text, p)) return 1;
        resetsearch();
        searchinfo si{};
        si.gamehistory = engine.gamehistory;
        move best{};
        const double start = platform::milliseconds();
        const int value = fixeddepthsearch(&si, p, depth, best);
        const double elapsed = (platform::milliseconds() - start) / 1000.0;
        const uint64_t nodes = si.nodes + helpernodes();
        seconds += elapsed;
        total += nodes;
        calling += si.nodes;
        char movetextbuffer[MOVETEXTSIZE] = "";
        if (!ismovezero(best)) movetext(best, p, movetextbuffer);
        std::printf("%-70s %s %5d %10llu nodes %7.3f s\n", text, movetextbuffer, value,
                    static_cast<unsigned long long>(nodes), elapsed);
        std::fflush(stdout);
    }
    std::printf("depth %d: %llu nodes in %.3f s, %.0f nodes/s", depth, static_cast<unsigned long long>(total), seconds,
                seconds > 0 ? static_cast<double>(total) / seconds : 0.0);
    if (threads > 1) {
        std::printf(", %d threads (the calling thread's share %llu nodes)", threads,
                    static_cast<unsigned long long>(calling));
    }
    std::printf("\n");
    endhelpers(true);
    freesearch();
    dbfree();
    return 0;
}

}  // namespace vorn::cli
