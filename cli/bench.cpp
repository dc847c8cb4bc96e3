// vorn bench: fixed-depth searches of a fixed set of positions, each with a
// fresh table. The total node count is a signature of the search: it changes
// only when the search (or the evaluation) does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/shotrun.h"
#include "cli/threadlist.h"
#include "db/databases.h"
#include "eval/learned/learnedeval.h"
#include "interface/hostboard.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "search/searchoptions.h"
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

// At most this many thread counts in one comparison.
constexpr int MAXBENCHCOUNTS = 8;

// What one thread count searched over the positions.
struct benchtotal {
    uint64_t nodes = 0;
    uint64_t calling = 0;  // the calling thread's share
    double seconds = 0;
};

double rate(uint64_t nodes, double seconds) { return seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0; }

}  // namespace

int benchcommand(const arguments& args) {
    CLI::App app{"Fixed-depth searches of a fixed set of positions, each with a fresh table, on one thread\n"
                 "unless told otherwise: the total node count is a signature of the search. With several\n"
                 "thread counts, the speeds compared.",
                 "vorn bench"};
    setupcommand(app, "vorn bench 13 --threads 1,4 --rounds 3");
    int depth = BENCHDEPTH;
    // Without --dbpath the bench uses no databases, so that its node count
    // stays a signature of the search alone. More than one thread searches
    // differently from run to run: the node count is then no signature.
    std::string dbpath, threadstext, weights;
    int counts[MAXBENCHCOUNTS] = {1};
    int ncounts = 1;
    int rounds = 1;
    int search = FULLWIDTHSEARCH;
    bool shots = false;
    double seconds = 0;
    app.add_option("DEPTH", depth, "the depth in plies")->default_val(BENCHDEPTH)->check(CLI::Range(1, 60));
    app.add_option("--dbpath", dbpath, "use the endgame databases of this folder (default: none)")->type_name("DIR");
    app.add_option("--threads", threadstext, "thread counts to compare, N[,M...] (default: 1)")->type_name("N[,M...]");
    app.add_option("--rounds", rounds, "rounds over the positions")->default_val(1)->check(CLI::Range(1, 1000));
    app.add_option("--weights", weights, "search with the learned evaluation of this weights file (default: the "
                                         "hand-tuned evaluation)")
        ->type_name("FILE");
    app.add_option("--search", search, "0: the full-width search (default), 1: the selective one; each has its own "
                                       "signature")
        ->default_val(FULLWIDTHSEARCH)
        ->check(CLI::Range(FULLWIDTHSEARCH, MAXSEARCHSETTING));
    app.add_flag("--shots", shots, "search the shot suite instead: positions with one winning move, each to DEPTH "
                                   "or for --time; the number solved");
    app.add_option("--time", seconds, "with --shots: seconds a move, as a game gives them, instead of a depth")
        ->type_name("S")
        ->check(CLI::Range(0.001, 3600.0));
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (!threadstext.empty() && !readthreadlist(threadstext, MAXBENCHCOUNTS, counts, ncounts)) return EXITUSAGE;
    if (!dbpath.empty()) {
        char progress[1024] = "";
        const int pieces = dbinit(1536, dbpath, progress, sizeof progress, nullptr, nullptr);
        std::printf("databases: %d pieces from %s\n", pieces, dbpath.c_str());
    }
    if (initsearch(BENCHENTRIES) == 0) {
        std::fprintf(stderr, "vorn: no memory for the table\n");
        return 1;
    }
    // The learned evaluation's node count is a signature of the search with
    // those weights; the hand-tuned one's is the search's own.
    if (!weights.empty()) {
        if (!loadlearnedweights({weights}, [](const char* line) { std::printf("%s\n", line); })) return 1;
        chooseevaluation(1);
    }
    choosesearch(search);
    if (shots) {
        setsearchthreads(counts[0]);
        runshotsuite(shotrun{.depth = seconds > 0 ? 0 : depth, .seconds = seconds});
        setsearchthreads(1);
        resetsearchoptions();
        endhelpers(true);
        freesearch();
        dbfree();
        return 0;
    }
    // With several counts every position is searched on each in turn, back
    // to back, round after round: a machine whose speed drifts then blurs
    // the comparison far less than runs one after another would.
    const bool comparing = ncounts > 1;
    benchtotal totals[MAXBENCHCOUNTS];
    for (int round = 0; round < rounds; ++round) {
        for (const char* text : BENCHPOSITIONS) {
            position p;
            if (!readposition(text, p)) return 1;
            for (int k = 0; k < ncounts; ++k) {
                setsearchthreads(counts[k]);
                resetsearch();
                searchinfo si = makesearchinfo(p);
                move best{};
                const double start = platform::milliseconds();
                const int value = fixeddepthsearch(&si, p, depth, best);
                const double elapsed = (platform::milliseconds() - start) / 1000.0;
                const uint64_t nodes = si.nodes + helpernodes();
                totals[k].seconds += elapsed;
                totals[k].nodes += nodes;
                totals[k].calling += si.nodes;
                char movetextbuffer[MOVETEXTSIZE] = "";
                if (!ismovezero(best)) movetext(best, p, movetextbuffer);
                // A comparison names the thread count before the move.
                char countcolumn[8] = "";
                if (comparing) std::snprintf(countcolumn, sizeof countcolumn, " %2d", counts[k]);
                std::printf("%-70s%s %s %5d %10llu nodes %7.3f s\n", text, countcolumn, movetextbuffer, value,
                            static_cast<unsigned long long>(nodes), elapsed);
                std::fflush(stdout);
            }
        }
    }
    for (int k = 0; k < ncounts; ++k) {
        const benchtotal& t = totals[k];
        std::printf("depth %d: %llu nodes in %.3f s, %.0f nodes/s", depth, static_cast<unsigned long long>(t.nodes),
                    t.seconds, rate(t.nodes, t.seconds));
        if (counts[k] > 1) {
            std::printf(", %d threads (the calling thread's share %llu nodes)", counts[k],
                        static_cast<unsigned long long>(t.calling));
        }
        if (k > 0) {
            const benchtotal& first = totals[0];
            const double speed = rate(first.nodes, first.seconds);
            std::printf("; against %d thread%s: %.2f times the nodes/s, the depth in %.2f of the time", counts[0],
                        counts[0] == 1 ? "" : "s", speed > 0 ? rate(t.nodes, t.seconds) / speed : 0.0,
                        first.seconds > 0 ? t.seconds / first.seconds : 0.0);
        }
        std::printf("\n");
    }
    setsearchthreads(1);
    resetsearchoptions();
    endhelpers(true);
    freesearch();
    dbfree();
    return 0;
}

}  // namespace vorn::cli
