// vorn selfplay: games of the engine against itself at a fixed small depth,
// from the openings of a list, with random moves in the first plies; the
// quiet positions of every game (no capture for either side) are written
// with the game's result, for the learned evaluation's trainer. With --plan
// the games become a job graph of parts for make -j or a cluster.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/gameparts.h"
#include "cli/gamepositions.h"
#include "cli/paths.h"
#include "cli/selfplayengine.h"
#include "cli/selfplaygame.h"
#include "eval/learned/trainingdata.h"
#include "game/openings.h"
#include "log/progress.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

struct selfplayoptions : gamepartoptions {
    selfplaysettings play;
};

// One game's quiet positions, with its result.
std::vector<learned::trainingrecord> playgame(const opening& start, uint64_t seed, const selfplaysettings& s,
                                              int& blackresult) {
    std::vector<learned::trainingrecord> positions;
    blackresult = playselfgame(start, seed, s, [&positions](const position& p, std::mt19937_64&) {
        if (quiet(p)) positions.push_back({p, 0, handvalue(p)});
    });
    giveresult(positions, blackresult);
    return positions;
}

// The games of one part, their positions in one file.
int playpart(const selfplayoptions& o, const std::vector<opening>& openings) {
    const int total = o.games > 0 ? o.games : 2 * static_cast<int>(openings.size());
    const int mine = gamesofpart(o.partindex, o.parts, total);
    std::vector<learned::trainingrecord> records;
    int results[3] = {0, 0, 0};
    {
        std::unique_ptr<progressbar> bar;
        if (!o.noprogress) bar = std::make_unique<progressbar>("selfplay", static_cast<uint64_t>(mine), "games");
        for (int g = o.partindex; g < total; g += o.parts) {
            int blackresult = 0;
            const std::vector<learned::trainingrecord> game =
                playgame(openingofgame(openings, g), gameseed(o.seed, g), o.play, blackresult);
            records.insert(records.end(), game.begin(), game.end());
            ++results[blackresult + 1];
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

int writeplan(const selfplayoptions& o) {
    partplan plan{"selfplay", "Self-play games", absolutepath(o.out), "", o.plan};
    plan.common = " --openings " + absolutepath(o.openings) + " --depth " + std::to_string(o.play.depth) +
                  " --random " + std::to_string(o.play.randomplies) + " --seed " + std::to_string(o.seed) +
                  " --plies " + std::to_string(o.play.plylimit) + " --no-progress" + repeatedpartoptions(o);
    return writepartplan(plan);
}

}  // namespace

int selfplaycommand(const arguments& args) {
    CLI::App app{"Plays the engine against itself and writes quiet positions with the game's result",
                 "vorn selfplay"};
    setupcommand(app, "vorn selfplay --openings data/openings.txt --out games.txt --depth 6 --games 200");
    selfplayoptions o;
    app.add_option("--openings", o.openings, "the opening list (one line of moves each)")->required();
    app.add_option("--out", o.out, "the file of positions (with --plan: the folder of the parts)")->required();
    app.add_option("--depth", o.play.depth, "the search depth in plies")->check(CLI::Range(1, 30));
    app.add_option("--random", o.play.randomplies, "plies after the opening played at random")
        ->check(CLI::Range(0, 40));
    addpartoptions(app, o, o.play.plylimit,
                   {"the seed of the random moves", "the endgame databases, which end the games they cover",
                    "play with the learned evaluation of this weights file"});
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (o.plan > 0) return writeplan(o);
    return runselfplaypart("vorn selfplay", o, size_t{1} << 18,
                           [&o](const std::vector<opening>& openings) { return playpart(o, openings); });
}

}  // namespace vorn::cli
