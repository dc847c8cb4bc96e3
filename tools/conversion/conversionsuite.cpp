// The conversion suite: random won endings of the databases, each played
// out by an engine library on both sides (the winner and the defence) at a
// fixed time a move, under threefold repetition and the 40-move rule, until
// the winner converts (a capture or a man move that keeps the win), the
// win is lost, or a rule draws the game. Prints a line per position and a
// summary: how many were converted, and the plies they took against the
// stored distance.
//
//   vorn_conversionsuite LIBRARY --refdb DIR --enginedb DIR [--count 300]
//       [--time 0.1] [--seed 1] [--min 4] [--max 6] [--mindistance 0]
//
// --refdb names a set with distance files, which picks the positions and
// gives their distances; --enginedb is the folder the engine uses (a set
// without distance files plays as before).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/fen.h"
#include "board/moves.h"
#include "db/databases.h"
#include "db/distance.h"
#include "db/distancelookup.h"
#include "db/generate/materials.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "game/askmove.h"
#include "game/enginelibrary.h"
#include "game/legalmoves.h"
#include "game/rules.h"
#include "search/driver.h"

namespace {

using namespace vorn;

struct options {
    std::string library, refdb, enginedb;
    int count = 300;
    double seconds = 0.1;
    unsigned seed = 1;
    int minpieces = 4;
    int maxpieces = 6;
    int mindistance = 0;  // only positions at least this far from their conversion
};

bool readoptions(int argc, char** argv, options& o) {
    if (argc < 2) return false;
    o.library = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--refdb") o.refdb = value;
        else if (name == "--enginedb") o.enginedb = value;
        else if (name == "--count") o.count = std::atoi(value.c_str());
        else if (name == "--time") o.seconds = std::atof(value.c_str());
        else if (name == "--seed") o.seed = static_cast<unsigned>(std::atoi(value.c_str()));
        else if (name == "--min") o.minpieces = std::atoi(value.c_str());
        else if (name == "--max") o.maxpieces = std::atoi(value.c_str());
        else if (name == "--mindistance") o.mindistance = std::atoi(value.c_str());
        else return false;
    }
    return !o.refdb.empty() && !o.enginedb.empty() && o.count > 0;
}

// A random won position without a capture for either side, with its
// distance.
position randomwon(std::mt19937& rng, const options& o, int& distance) {
    std::vector<dbgen::material> materials;
    for (int n = o.minpieces; n <= o.maxpieces; ++n) {
        for (const dbgen::material& m : dbgen::materialsofsize(n, 3)) materials.push_back(m);
    }
    for (;;) {
        const dbgen::material& m = materials[rng() % materials.size()];
        const std::vector<slicekey> slices = dbgen::storedslices(m);
        const slicekey& k = slices[rng() % slices.size()];
        position p;
        if (!positionfromindex(k, static_cast<uint32_t>(rng() % slicesize(k)), p) || hascapture(p)) continue;
        position flipped = p;
        flipped.color ^= 3;
        if (hascapture(flipped) || dblookup(p, 0, countpieces(p)) != DB_WIN) continue;
        distance = dbdistance(p, 0);
        if (distance < o.mindistance) continue;
        if (rng() % 2) p = mirrored(p);
        return p;
    }
}

struct outcome {
    const char* what;  // "converted", "win lost", a rule's reason, "illegal move"
    int plies = 0;
};

outcome playout(getmovefunction getmove, const position& start, double seconds) {
    gamerules rules;
    rules.countfirst = true;
    gamestate g;
    startgame(g, rules, start);
    const int winner = start.color;
    for (int ply = 0; ply < 400; ++ply) {
        int flag = 0;
        const enginemove answer = askmove(getmove, g.now, seconds, ply == 0 ? INFO_NEWGAME : 0, &flag);
        move m{};
        if (!findmove(g.now, answer.after, m)) return {"illegal move", ply};
        const bool bywinner = g.now.color == winner;
        const bool conversion = bywinner && irreversiblemove(g.now, m);
        playmove(g, m);
        if (conversion) {
            // The win is kept when the defender, now to move, is lost.
            return {dbresolvedvalue(g.now) == DB_LOSS ? "converted" : "win lost", ply + 1};
        }
        const gameend end = gameresult(g);
        if (end.over) return {end.result == (winner == BLACK ? "1-0" : "0-1") ? "converted" : "drawn", ply + 1};
    }
    return {"ply limit", 400};
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!readoptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: vorn_conversionsuite LIBRARY --refdb DIR --enginedb DIR [--count N] [--time S] "
                     "[--seed N] [--min N] [--max N] [--mindistance N]\n");
        return 2;
    }
    // The engine's settings in a folder of this run.
    char scratch[] = "/tmp/vorn-conversion-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return 1;
    setenv("XDG_CONFIG_HOME", scratch, 1);
    enginelibrary engine;
    std::string error;
    if (!loadengine(o.library, EXPORT_GETMOVE | EXPORT_ENGINECOMMAND, engine, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char reply[VORN_REPLYSIZE] = "";
    engine.enginecommand(("set dbpath " + o.enginedb).c_str(), reply);
    engine.enginecommand("set book 0", reply);

    char progress[1024] = "";
    if (dbinit(0, o.refdb, progress, sizeof progress, nullptr, nullptr) == 0 || !dbhasdistances()) {
        std::fprintf(stderr, "no databases with distance files in %s\n", o.refdb.c_str());
        return 1;
    }
    std::mt19937 rng(o.seed);
    int converted = 0, within = 0;
    long long plies = 0, expected = 0;
    for (int i = 0; i < o.count; ++i) {
        int distance = 0;
        const position p = randomwon(rng, o, distance);
        const outcome r = playout(engine.getmove, p, o.seconds);
        // Best play converts on the winner's (distance + 1)-th move.
        const int best = 2 * distance + 1;
        std::printf("%s\tdistance %d\t%s\t%d plies (best %d)\n", positiontext(p).c_str(), distance, r.what, r.plies,
                    best);
        std::fflush(stdout);
        if (std::strcmp(r.what, "converted") == 0) {
            ++converted;
            plies += r.plies;
            expected += best;
            within += r.plies <= best ? 1 : 0;
        }
    }
    std::printf("converted %d of %d; %d in the stored distance; %lld plies against %lld by the distances\n",
                converted, o.count, within, plies, expected);
    dbfree();
    return converted == o.count ? 0 : 1;
}
