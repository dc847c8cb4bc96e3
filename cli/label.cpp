// vorn label: positions of self-play games labelled by a deeper search, for
// the learned evaluation's trainer. With --plan the games become a job graph
// of parts for make -j or a cluster; a part killed and run again goes on
// where it stopped.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/gameparts.h"
#include "cli/labelgames.h"
#include "cli/paths.h"
#include "cli/selfplayengine.h"

namespace vorn::cli {
namespace {

// The table of each part's searches: the labels search deep.
constexpr size_t LABELTABLE = size_t{1} << 20;

// The options every part repeats.
std::string partoptions(const labeloptions& o) {
    std::string common = " --openings " + absolutepath(o.openings) + " --depth " + std::to_string(o.play.depth) +
                         " --label-depth " + std::to_string(o.labeldepth) + " --random " +
                         std::to_string(o.play.randomplies) + " --sample " + std::to_string(o.sample) + " --seed " +
                         std::to_string(o.seed) + " --plies " + std::to_string(o.play.plylimit);
    if (o.games > 0) common += " --games " + std::to_string(o.games);
    if (!o.dbpath.empty()) common += " --dbpath " + absolutepath(o.dbpath);
    if (!o.weights.empty()) common += " --weights " + absolutepath(o.weights);
    return common;
}

int writeplan(const labeloptions& o) {
    return writepartplan({"label", "Labelled self-play positions", absolutepath(o.out), partoptions(o), o.plan});
}

void addoptions(CLI::App& app, labeloptions& o) {
    app.add_option("--openings", o.openings, "the opening list (one line of moves each)")->required();
    app.add_option("--out", o.out, "the file of labelled positions (with --plan: the folder of the parts)")
        ->required();
    app.add_option("--depth", o.play.depth, "the games' search depth in plies")->check(CLI::Range(1, 30));
    app.add_option("--label-depth", o.labeldepth, "the labels' search depth in plies")->check(CLI::Range(1, 40));
    app.add_option("--random", o.play.randomplies, "plies after the opening played at random")
        ->check(CLI::Range(0, 40));
    app.add_option("--sample", o.sample, "label one quiet position in this many, chosen at random")
        ->check(CLI::Range(1, 1000));
    app.add_option("--games", o.games, "games in all (default: every opening twice)")->check(CLI::Range(1, 100000000));
    app.add_option("--seed", o.seed, "the seed of the random moves and of the chosen positions");
    app.add_option("--plies", o.play.plylimit, "a game this long is drawn")->check(CLI::Range(10, 2000));
    app.add_option("--part", o.part, "play only part K of M of the games (K/M)");
    app.add_option("--plan", o.plan, "write a job graph of this many parts into the --out folder")
        ->check(CLI::Range(1, 100000));
    app.add_option("--dbpath", o.dbpath, "the endgame databases, which end the games they cover and serve the labels");
    app.add_option("--weights", o.weights, "play and label with the learned evaluation of this weights file");
    app.add_flag("--no-progress", o.noprogress, "no progress bar");
}

}  // namespace

int labelcommand(const arguments& args) {
    CLI::App app{"Plays the engine against itself and labels a share of the quiet positions by a deeper search",
                 "vorn label"};
    setupcommand(app, "vorn label --openings data/openings.txt --out labels.bin --depth 6 --label-depth 10 --games 20");
    labeloptions o;
    addoptions(app, o);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (o.plan > 0) return writeplan(o);
    return runselfplaypart("vorn label", o, LABELTABLE,
                           [&o](const std::vector<opening>& openings) { return labelpart(o, openings); });
}

}  // namespace vorn::cli
