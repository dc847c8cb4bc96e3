// The stored settings as the command line's searches use them: each run
// takes the stored Threads, Hashsize, Use Book and DBpath, and a flag
// overrides one of them for that run only (the store keeps its value).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vorn::cli {

// What the flags of one run override; unset ones keep the stored value.
struct runsettings {
    int threads = 0;     // 0: stored
    int hashmb = 0;      // 0: stored
    int usebook = -1;    // -1: stored
    std::string dbpath;  // empty: stored
};

// Adds --threads, --hash, --book and --dbpath.
void addsettingoptions(CLI::App& app, runsettings& run);

// Loads the store, then puts the run's overrides over it, before the
// engine initialises. The table is sized now. 1 when a value cannot be
// used (with a message), else 0.
int applysettings(const runsettings& run);

}  // namespace vorn::cli
