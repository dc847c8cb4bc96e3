// The book builder's tree of searched positions, its minimax backup and the
// choice of the next positions to search.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/position.h"
#include "book/bookwrite.h"
#include "cli/cli.h"

namespace vorn::cli {

struct positionhash {
    size_t operator()(const position& p) const;
};

// A searched position: bookgen's value of each legal move (generation
// order), the depth in plies of its last iteration, the time it was given
// (budget: the least it had to spend) and the time it took.
struct booknode {
    position p;
    double budget;
    double seconds;
    int depth;
    std::vector<int> values;
};

struct booktree {
    std::unordered_map<position, booknode, positionhash> nodes;
    // The successors of every position met, in generation order.
    std::unordered_map<position, std::vector<position>, positionhash> successors;
    // Filled by backup(): each searched position's value (the best over its
    // moves, a move worth minus its successor's value when that is
    // searched, else bookgen's value), the depth behind it and its best move.
    std::unordered_map<position, int, positionhash> value;
    std::unordered_map<position, int, positionhash> depth;
    std::unordered_map<position, int, positionhash> bestmove;

    const booknode* find(const position& p) const;
    const std::vector<position>& children(const position& p);
    void backup();
    // The value of move i of a searched position, as backup() sees it.
    int movevalue(const position& p, size_t i);
    // Every searched position with its best move, value and depth.
    std::vector<bookposition> bookpositions() const;

    // The state file: one line per searched position. A missing file is an
    // empty tree; a damaged one is refused with the line that is wrong.
    bool load(const std::string& file, std::string& problem);
    bool save(const std::string& file, std::string& problem) const;
};

struct buildplan {
    std::vector<position> before;    // the positions on the way to the openings
    std::vector<position> openings;  // the positions after each opening
    int bestplies = 24;              // best lines reach this many plies past the opening
    double besttime = 5;             // seconds for each position on a best line, at least
    double othertime = 1;            // for the others
};

struct candidate {
    position p;
    double seconds;
    int tier;      // 0 on a best line, 1 an alternative
    double order;  // lower first
};

// Up to `wanted` positions to search next, none of those in flight and at
// most `newroom` of them not searched before: the way to the openings and
// the best lines first (a ply at a time across the openings), then by
// drop-out cost. A searched position is searched again when it needs a
// larger budget (an alternative that became a best line) or its search
// ended short of its budget without a decided value. backup() must have run.
std::vector<candidate> choosecandidates(booktree& tree, const buildplan& plan,
                                        const std::unordered_set<position, positionhash>& inflight, size_t wanted,
                                        size_t newroom);

// The openings of a file, one line of moves each.
bool readbookopenings(const std::string& file, std::vector<std::vector<move>>& openings, std::string& problem);

int bookbuildcommand(const arguments& args);

}  // namespace vorn::cli
