/*
 * Splits a run of numbered games into parts that can run independently, and writes the job files
 * that start them. A game's part, opening and seed follow from its number and the run's options,
 * so parts share no state and may run in any order. readpart has to accept K/M first, because the
 * counting in gamesofpart steps by parts and would not end with 0.
 */
#include "cli/gameparts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/cli.h"
#include "cli/gamepositions.h"
#include "cli/paths.h"
#include "platform/platform.h"

namespace vorn::cli {

void addpartoptions(CLI::App& app, gamepartoptions& o, int& plylimit, const partoptionhelp& help) {
    app.add_option("--games", o.games, "games in all (default: every opening twice)")->check(CLI::Range(1, 100000000));
    app.add_option("--seed", o.seed, help.seed);
    app.add_option("--plies", plylimit, "a game this long is drawn")->check(CLI::Range(10, 2000));
    app.add_option("--part", o.part, "play only part K of M of the games (K/M)");
    app.add_option("--plan", o.plan, "write a job graph of this many parts into the --out folder")
        ->check(CLI::Range(1, 100000));
    app.add_option("--dbpath", o.dbpath, help.dbpath);
    app.add_option("--weights", o.weights, help.weights);
    app.add_flag("--no-progress", o.noprogress, "no progress bar");
}

// Paths are made absolute so that a job finds them from whatever folder it is started in.
std::string repeatedpartoptions(const gamepartoptions& o) {
    std::string options;
    if (o.games > 0) options += " --games " + std::to_string(o.games);
    if (!o.dbpath.empty()) options += " --dbpath " + absolutepath(o.dbpath);
    if (!o.weights.empty()) options += " --weights " + absolutepath(o.weights);
    return options;
}

// "3/8" gives 3 and 8; "8/8" fails the last test, and "1/2/3" fails because "2/3" is no number.
// index may already be overwritten when the result is false.
bool readpart(const std::string& text, int& index, int& parts) {
    const size_t slash = text.find('/');
    return slash != std::string::npos && readint(text.substr(0, slash), 0, 100000, index) &&
           readint(text.substr(slash + 1), 1, 100000, parts) && index < parts;
}

// Part 1 of 3 with 8 games plays games 1, 4 and 7, so 3; an index at or past total gives 0.
int gamesofpart(int index, int parts, int total) {
    int mine = 0;
    for (int g = index; g < total; g += parts) ++mine;
    return mine;
}

// With 3 openings, games 0 and 1 play the first and game 6 comes back to it. The list must not be
// empty, and the reference lasts as long as the list.
const opening& openingofgame(const std::vector<opening>& openings, int g) {
    return openings[static_cast<size_t>(g / 2) % openings.size()];
}

uint64_t gameseed(uint64_t seed, int g) { return mixseed(seed * 1000003u + static_cast<uint64_t>(g)); }

int writepartplan(const partplan& plan) {
    std::error_code error;
    std::filesystem::create_directories(plan.folder, error);
    const std::string makefile = platform::joinpath(plan.folder, plan.command + ".mk");
    std::string make =
        "# " + plan.title + " in " + std::to_string(plan.parts) + " parts: make -j -f " + makefile + "\n\nall:";
    std::string rules, jobs;
    for (int k = 0; k < plan.parts; ++k) {
        const std::string output = platform::joinpath(plan.folder, "part-" + std::to_string(k) + ".bin");
        const std::string command = programpath() + " " + plan.command + " --part " + std::to_string(k) + "/" +
                                    std::to_string(plan.parts) + " --out " + output + plan.common;
        make += " " + output;
        // The output has no prerequisites, so make skips a part whose file already exists and runs
        // the others. The tab before the command is required by make.
        rules += output + ":\n\t" + command + "\n\n";
        jobs += "part" + std::to_string(k) + "\t-\t" + command + "\n";
    }
    make += "\n.PHONY: all\n\n" + rules;
    std::ofstream mk(makefile), list(platform::joinpath(plan.folder, plan.command + ".jobs"));
    mk << make;
    list << jobs;
    if (!mk || !list) {
        std::fprintf(stderr, "vorn %s: cannot write the plan into %s\n", plan.command.c_str(), plan.folder.c_str());
        return 1;
    }
    std::printf("%s\n", makefile.c_str());
    return 0;
}

}  // namespace vorn::cli
