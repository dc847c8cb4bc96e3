// The shot suite run by vorn bench --shots: every position of the suite
// searched, to a fixed depth or for a time a move as in a game, and whether
// the search chose the winning move.
#pragma once

namespace vorn::cli {

struct shotrun {
    int depth = 0;        // plies of a fixed-depth search, or 0
    double seconds = 0;   // seconds a move, as getmove is given them, when depth is 0
    bool verbose = true;  // a line per position
};

// Searches the suite with the search chosen now; returns the number solved
// and prints the tally.
int runshotsuite(const shotrun& run);

}  // namespace vorn::cli
