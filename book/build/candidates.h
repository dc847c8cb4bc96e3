// The choice of the next positions the book builder searches: the way to
// the openings and the openings' best lines first, then drop-out expansion.
#pragma once

#include <cstddef>
#include <vector>

#include "book/build/tree.h"

namespace vorn {

// Successors of the best lines and of the others lie at most this many
// plies beyond the opening.
constexpr int MAXPLIESPAST = 80;

struct buildplan {
    std::vector<position> before;    // the positions on the way to the openings
    std::vector<position> openings;  // the positions after each opening
    int bestplies = 24;              // best lines reach this many plies past the opening
    double besttime = 5;             // seconds for each position on a best line, at least
    double othertime = 1;            // for the others
    // What bookgen does: its deepest iteration in plies, and the value
    // beyond which (either way) it takes a position as decided and stops.
    int deepest = 97;
    int decided = 1900;
};

struct candidate {
    position p;
    double seconds;
    int tier;      // 0 on a best line, 1 an alternative
    double order;  // lower first
};

// Whether a search ended short of the budget it was given, with no decided
// value and below the deepest iteration, so that searching again gives more.
bool endedshort(const booknode& node, double budget, const buildplan& plan);

// The way to the openings, then each opening's first position on its best
// line that needs a search (a ply at a time across the openings), sorted.
// Every one offered goes into `taken`; none in flight is offered.
std::vector<candidate> bestlinecandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                          positionset& taken);

// Drop-out expansion from the openings over the searched positions: a
// position's cost is the cheapest path to it from an opening, each ply and
// each move's loss against the best move adding to it; the unsearched
// successors and the short searches of the others, cheapest first. None in
// flight or taken is offered.
std::vector<candidate> dropoutcandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                         const positionset& taken);

// Up to `wanted` positions to search next, none of those in flight and at
// most `newroom` of them not searched before: the best lines' candidates,
// then the drop-out ones. A searched position is searched again when it
// needs a larger budget (an alternative that became a best line) or its
// search ended short of its budget without a decided value. backup() must
// have run.
std::vector<candidate> choosecandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                        size_t wanted, size_t newroom);

}  // namespace vorn
