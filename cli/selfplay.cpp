// vorn selfplay: games of the engine against itself at a fixed small depth,
// from the openings of a list, with random moves in the first plies; the
// quiet positions of every game (no capture for either side) are written
// with the game's result, for the learned evaluation's trainer. With --plan
// the games become a job graph of parts for make -j or a cluster.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "cli/gamepositions.h"
#include "cli/cli.h"
#include "cli/paths.h"
#include "cli/commandline.h"
#include "db/databases.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/learned/trainingdata.h"
#include "eval/learned/weightsfile.h"
#include "game/openings.h"
#include "game/rules.h"
#include "log/progress.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

struct selfplayoptions {
    std::string openings;
    std::string out;
    std::string dbpath;
    std::string weights;
    int depth = 6;
    int randomplies = 4;
    int games = 0;  // 0: every opening twice
    int plan = 0;
    std::string part = "0/1";
    int partindex = 0, parts = 1;
    uint64_t seed = 1;
    int plylimit = 300;
    bool noprogress = false;
};

// A game's result for black: 1 won, 0 drawn, -1 lost.
struct playedgame {
    std::vector<learned::trainingrecord> positions;
    int blackresult = 0;
};

int ruleresult(const gameend& e) { return e.result == "1-0" ? 1 : e.result == "0-1" ? -1 : 0; }

move choosemove(const position& p, int ply, const selfplayoptions& o, std::mt19937_64& rng) {
    if (ply < o.randomplies) {
        movelist list;
        const int n = legalmoves(p, list);
        return list.moves[rng() % static_cast<uint64_t>(n)];
    }
    searchinfo si = makesearchinfo(p);
    move best{};
    fixeddepthsearch(&si, p, o.depth, best);
    return best;
}

playedgame playgame(const opening& start, uint64_t seed, const selfplayoptions& o) {
    std::mt19937_64 rng(seed);
    position p = startposition();
    for (const move& m : start.moves) makemove(p, m);
    gamerules rules;
    rules.plylimit = o.plylimit;
    gamestate g;
    startgame(g, rules, p, static_cast<int>(start.moves.size()));
    resetsearch();
    playedgame game;
    for (int ply = 0;; ++ply) {
        const gameend e = gameresult(g);
        if (e.over) {
            game.blackresult = ruleresult(e);
            break;
        }
        const int exact = databaseresult(g.now);
        if (exact != 2) {
            game.blackresult = exact;
            break;
        }
        if (quiet(g.now)) game.positions.push_back({g.now, 0, handvalue(g.now)});
        playmove(g, choosemove(g.now, ply, o, rng));
    }
    for (learned::trainingrecord& r : game.positions) {
        r.result = static_cast<int8_t>(r.p.color == BLACK ? game.blackresult : -game.blackresult);
    }
    return game;
}

bool loadplayingweights(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    learned::weighttable table;
    std::string why;
    if (!in || !learned::readweights(bytes.data(), bytes.size(), table, why)) {
        std::fprintf(stderr, "vorn selfplay: the weights file %s is %s\n", file.c_str(),
                     why.empty() ? "unreadable" : why.c_str());
        return false;
    }
    installlearnedweights(std::move(table));
    chooseevaluation(1);
    return true;
}

// The games of one part: game g belongs to part g % parts and plays
// opening (g / 2) % openings.
int playpart(const selfplayoptions& o, const std::vector<opening>& openings) {
    const int total = o.games > 0 ? o.games : 2 * static_cast<int>(openings.size());
    int mine = 0;
    for (int g = o.partindex; g < total; g += o.parts) ++mine;
    std::vector<learned::trainingrecord> records;
    int results[3] = {0, 0, 0};
    {
        std::unique_ptr<progressbar> bar;
        if (!o.noprogress) bar = std::make_unique<progressbar>("selfplay", static_cast<uint64_t>(mine), "games");
        for (int g = o.partindex; g < total; g += o.parts) {
            const opening& start = openings[static_cast<size_t>(g / 2) % openings.size()];
            const playedgame game = playgame(start, mixseed(o.seed * 1000003u + static_cast<uint64_t>(g)), o);
            records.insert(records.end(), game.positions.begin(), game.positions.end());
            ++results[game.blackresult + 1];
            if (bar) bar->add(1);
        }
        if (bar) bar->finish();
    }
    const std::string temporary = o.out + ".tmp";
    std::string renaming;
    if (!learned::writetrainingfile(temporary, records) || !platform::renamedurably(temporary, o.out, renaming)) {
        std::fprintf(stderr, "vorn selfplay: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%d games (black %d wins, %d draws, %d losses), %zu positions in %s\n", mine, results[2], results[1],
                results[0], records.size(), o.out.c_str());
    return 0;
}

// DIR/selfplay.mk (make -j -f DIR/selfplay.mk) and DIR/selfplay.jobs (name,
// dependencies, command, separated by tabs): one job per part.
int writeplan(const selfplayoptions& o) {
    const std::string folder = absolutepath(o.out);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string common = " --openings " + absolutepath(o.openings) + " --depth " + std::to_string(o.depth) +
                         " --random " + std::to_string(o.randomplies) + " --seed " + std::to_string(o.seed) +
                         " --plies " + std::to_string(o.plylimit) + " --no-progress";
    if (o.games > 0) common += " --games " + std::to_string(o.games);
    if (!o.dbpath.empty()) common += " --dbpath " + absolutepath(o.dbpath);
    if (!o.weights.empty()) common += " --weights " + absolutepath(o.weights);
    std::string make = "# Self-play games in " + std::to_string(o.plan) + " parts: make -j -f " +
                       platform::joinpath(folder, "selfplay.mk") + "\n\nall:";
    std::string rules, jobs;
    for (int k = 0; k < o.plan; ++k) {
        const std::string output = platform::joinpath(folder, "part-" + std::to_string(k) + ".bin");
        const std::string command = programpath() + " selfplay --part " + std::to_string(k) + "/" +
                                    std::to_string(o.plan) + " --out " + output + common;
        make += " " + output;
        rules += output + ":\n\t" + command + "\n\n";
        jobs += "part" + std::to_string(k) + "\t-\t" + command + "\n";
    }
    make += "\n.PHONY: all\n\n" + rules;
    std::ofstream mk(platform::joinpath(folder, "selfplay.mk")), list(platform::joinpath(folder, "selfplay.jobs"));
    mk << make;
    list << jobs;
    if (!mk || !list) {
        std::fprintf(stderr, "vorn selfplay: cannot write the plan into %s\n", folder.c_str());
        return 1;
    }
    std::printf("%s\n", platform::joinpath(folder, "selfplay.mk").c_str());
    return 0;
}

bool readpart(selfplayoptions& o) {
    const size_t slash = o.part.find('/');
    return slash != std::string::npos && readint(o.part.substr(0, slash), 0, 100000, o.partindex) &&
           readint(o.part.substr(slash + 1), 1, 100000, o.parts) && o.partindex < o.parts;
}

}  // namespace

int selfplaycommand(const arguments& args) {
    CLI::App app{"Plays the engine against itself and writes quiet positions with the game's result",
                 "vorn selfplay"};
    setupcommand(app, "vorn selfplay --openings data/openings.txt --out games.txt --depth 6 --games 200");
    selfplayoptions o;
    app.add_option("--openings", o.openings, "the opening list (one line of moves each)")->required();
    app.add_option("--out", o.out, "the file of positions (with --plan: the folder of the parts)")->required();
    app.add_option("--depth", o.depth, "the search depth in plies")->check(CLI::Range(1, 30));
    app.add_option("--random", o.randomplies, "plies after the opening played at random")->check(CLI::Range(0, 40));
    app.add_option("--games", o.games, "games in all (default: every opening twice)")->check(CLI::Range(1, 100000000));
    app.add_option("--seed", o.seed, "the seed of the random moves");
    app.add_option("--plies", o.plylimit, "a game this long is drawn")->check(CLI::Range(10, 2000));
    app.add_option("--part", o.part, "play only part K of M of the games (K/M)");
    app.add_option("--plan", o.plan, "write a job graph of this many parts into the --out folder")
        ->check(CLI::Range(1, 100000));
    app.add_option("--dbpath", o.dbpath, "the endgame databases, which end the games they cover");
    app.add_option("--weights", o.weights, "play with the learned evaluation of this weights file");
    app.add_flag("--no-progress", o.noprogress, "no progress bar");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (o.plan > 0) return writeplan(o);
    if (!readpart(o)) {
        std::fprintf(stderr, "vorn selfplay: --part wants K/M with 0 <= K < M\n");
        return 2;
    }
    std::vector<opening> openings;
    std::string problem;
    if (!readopeningfile(o.openings, openings, problem)) {
        std::fprintf(stderr, "vorn selfplay: %s\n", problem.c_str());
        return 1;
    }
    initevaluation();
    if (!o.weights.empty() && !loadplayingweights(o.weights)) return 1;
    if (!o.dbpath.empty()) {
        char progress[1024] = "";
        dbinit(64, o.dbpath, progress, sizeof progress, nullptr, nullptr);
    }
    if (initsearch(size_t{1} << 18) == 0) {
        std::fprintf(stderr, "vorn selfplay: no memory for the table\n");
        return 1;
    }
    const int status = playpart(o, openings);
    freesearch();
    dbfree();
    return status;
}

}  // namespace vorn::cli
