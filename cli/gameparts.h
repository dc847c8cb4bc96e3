// The games of vorn selfplay and vorn label in parts: game g belongs to
// part g % parts and plays opening (g / 2) % openings with a seed of its
// own; a plan writes one job per part for make -j or a cluster.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "game/openings.h"

namespace vorn::cli {

// What both commands are asked, besides how their games are played.
struct gamepartoptions {
    std::string openings;
    std::string out;      // the part's file, or with plan the plan's folder
    std::string dbpath;   // the databases' folder, or none
    std::string weights;  // a learned evaluation's weights file, or none
    int games = 0;        // 0: every opening twice
    int plan = 0;         // parts of a plan to write, or 0
    std::string part = "0/1";
    int partindex = 0, parts = 1;  // read from part
    uint64_t seed = 1;
    bool noprogress = false;
};

// What the help says of the options that mean a little more in one
// command than in the other.
struct partoptionhelp {
    const char* seed;
    const char* dbpath;
    const char* weights;
};

// Adds the options both commands end with, in this order: --games,
// --seed, --plies (into plylimit), --part, --plan, --dbpath, --weights and
// --no-progress.
void addpartoptions(CLI::App& app, gamepartoptions& o, int& plylimit, const partoptionhelp& help);

// The options of o that a plan's every part repeats after the command's
// own: --games, --dbpath and --weights where they are given.
std::string repeatedpartoptions(const gamepartoptions& o);

// Reads "K/M", 0 <= K < M <= 100000, into index and parts.
bool readpart(const std::string& text, int& index, int& parts);

// How many of the total games part index of parts plays.
int gamesofpart(int index, int parts, int total);

// The opening game g plays and the seed of its random numbers.
const opening& openingofgame(const std::vector<opening>& openings, int g);
uint64_t gameseed(uint64_t seed, int g);

// What a plan runs: `vorn COMMAND --part K/M --out DIR/part-K.bin` and the
// options every part repeats.
struct partplan {
    std::string command;  // selfplay or label
    std::string title;    // what the make file's first line says the parts make
    std::string folder;   // DIR, an absolute path
    std::string common;   // the repeated options, each after a space
    int parts = 1;
};

// DIR/COMMAND.mk (make -j -f DIR/COMMAND.mk) and DIR/COMMAND.jobs (name,
// dependencies, command, separated by tabs): one job per part. Prints the
// make file's name; 1 after a message when they cannot be written.
int writepartplan(const partplan& plan);

}  // namespace vorn::cli
