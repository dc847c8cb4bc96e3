// vorn label: positions of self-play games labelled by a deeper search, for
// the learned evaluation's trainer. With --plan the games become a job graph
// of parts for make -j or a cluster; a part killed and run again goes on
// where it stopped.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/labelgames.h"
#include "cli/paths.h"
#include "db/databases.h"
#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/learned/weightsfile.h"
#include "platform/platform.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

// The table of each part's searches: the labels search deep.
constexpr size_t LABELTABLE = size_t{1} << 20;

bool readopenings(const std::string& file, std::vector<opening>& openings) {
    std::ifstream in(file);
    std::string error;
    if (!in) {
        std::fprintf(stderr, "vorn label: cannot read %s\n", file.c_str());
        return false;
    }
    if (!readopeninglist(in, openings, error)) {
        std::fprintf(stderr, "vorn label: %s %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool loadweights(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    learned::weighttable table;
    std::string why;
    if (!in || !learned::readweights(bytes.data(), bytes.size(), table, why)) {
        std::fprintf(stderr, "vorn label: the weights file %s is %s\n", file.c_str(),
                     why.empty() ? "unreadable" : why.c_str());
        return false;
    }
    installlearnedweights(std::move(table));
    chooseevaluation(1);
    return true;
}

// The options every part repeats.
std::string partoptions(const labeloptions& o) {
    std::string common = " --openings " + absolutepath(o.openings) + " --depth " + std::to_string(o.depth) +
                         " --label-depth " + std::to_string(o.labeldepth) + " --random " +
                         std::to_string(o.randomplies) + " --sample " + std::to_string(o.sample) + " --seed " +
                         std::to_string(o.seed) + " --plies " + std::to_string(o.plylimit);
    if (o.games > 0) common += " --games " + std::to_string(o.games);
    if (!o.dbpath.empty()) common += " --dbpath " + absolutepath(o.dbpath);
    if (!o.weights.empty()) common += " --weights " + absolutepath(o.weights);
    return common;
}

// DIR/label.mk (make -j -f DIR/label.mk) and DIR/label.jobs (name,
// dependencies, command, separated by tabs): one job per part.
int writeplan(const labeloptions& o) {
    const std::string folder = absolutepath(o.out);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string common = partoptions(o);
    std::string make = "# Labelled self-play positions in " + std::to_string(o.plan) + " parts: make -j -f " +
                       platform::joinpath(folder, "label.mk") + "\n\nall:";
    std::string rules, jobs;
    for (int k = 0; k < o.plan; ++k) {
        const std::string output = platform::joinpath(folder, "part-" + std::to_string(k) + ".bin");
        const std::string command = programpath() + " label --part " + std::to_string(k) + "/" +
                                    std::to_string(o.plan) + " --out " + output + common;
        make += " " + output;
        rules += output + ":\n\t" + command + "\n\n";
        jobs += "part" + std::to_string(k) + "\t-\t" + command + "\n";
    }
    make += "\n.PHONY: all\n\n" + rules;
    std::ofstream mk(platform::joinpath(folder, "label.mk")), list(platform::joinpath(folder, "label.jobs"));
    mk << make;
    list << jobs;
    if (!mk || !list) {
        std::fprintf(stderr, "vorn label: cannot write the plan into %s\n", folder.c_str());
        return 1;
    }
    std::printf("%s\n", platform::joinpath(folder, "label.mk").c_str());
    return 0;
}

bool readpart(labeloptions& o) {
    const size_t slash = o.part.find('/');
    return slash != std::string::npos && readint(o.part.substr(0, slash), 0, 100000, o.partindex) &&
           readint(o.part.substr(slash + 1), 1, 100000, o.parts) && o.partindex < o.parts;
}

void addoptions(CLI::App& app, labeloptions& o) {
    app.add_option("--openings", o.openings, "the opening list (one line of moves each)")->required();
    app.add_option("--out", o.out, "the file of labelled positions (with --plan: the folder of the parts)")
        ->required();
    app.add_option("--depth", o.depth, "the games' search depth in plies")->check(CLI::Range(1, 30));
    app.add_option("--label-depth", o.labeldepth, "the labels' search depth in plies")->check(CLI::Range(1, 40));
    app.add_option("--random", o.randomplies, "plies after the opening played at random")->check(CLI::Range(0, 40));
    app.add_option("--sample", o.sample, "label one quiet position in this many, chosen at random")
        ->check(CLI::Range(1, 1000));
    app.add_option("--games", o.games, "games in all (default: every opening twice)")->check(CLI::Range(1, 100000000));
    app.add_option("--seed", o.seed, "the seed of the random moves and of the chosen positions");
    app.add_option("--plies", o.plylimit, "a game this long is drawn")->check(CLI::Range(10, 2000));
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
    if (!readpart(o)) {
        std::fprintf(stderr, "vorn label: --part wants K/M with 0 <= K < M\n");
        return 2;
    }
    std::vector<opening> openings;
    if (!readopenings(o.openings, openings)) return 1;
    initevaluation();
    if (!o.weights.empty() && !loadweights(o.weights)) return 1;
    if (!o.dbpath.empty()) {
        char progress[1024] = "";
        dbinit(64, o.dbpath, progress, sizeof progress, nullptr, nullptr);
    }
    if (initsearch(LABELTABLE) == 0) {
        std::fprintf(stderr, "vorn label: no memory for the table\n");
        return 1;
    }
    const int status = labelpart(o, openings);
    freesearch();
    dbfree();
    return status;
}

}  // namespace vorn::cli
