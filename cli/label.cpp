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
    return common + repeatedpartoptions(o);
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
    addpartoptions(app, o, o.play.plylimit,
                   {"the seed of the random moves and of the chosen positions",
                    "the endgame databases, which end the games they cover and serve the labels",
                    "play and label with the learned evaluation of this weights file"});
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
