// The stored settings as the command line's searches use them: each run
// takes the stored Threads, Hashsize, Use Book, DBpath and Evaluation, and a
// flag overrides one of them for that run only (the store keeps its value).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vorn::cli {

// What the flags of one run override; unset ones keep the stored value.
struct runsettings {
    int threads = 0;      // 0: stored
    int hashmb = 0;       // 0: stored
    int usebook = -1;     // -1: stored
    std::string dbpath;   // empty: stored
    int evaluation = -1;  // -1: stored; 0 hand-tuned, 1 learned
    int search = -1;      // -1: stored; 0 full-width, 1 selective
};

// Adds --threads, --hash, --book, --dbpath, --eval and --search.
void addsettingoptions(CLI::App& app, runsettings& run);

// Loads the store, then puts the run's overrides over it, before the
// engine initialises. The table is sized now. 1 when a value cannot be
// used (with a message), else 0. When the run asks for the learned
// evaluation and the engine finds no weights as it initialises, standard
// error says so and the search goes on with the hand-tuned evaluation.
int applysettings(const runsettings& run);

}  // namespace vorn::cli
