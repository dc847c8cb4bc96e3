// The book builder's tree of searched positions and its minimax backup.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/position.h"
#include "book/bookwrite.h"

namespace vorn {

struct positionhash {
    size_t operator()(const position& p) const;
};

using positionset = std::unordered_set<position, positionhash>;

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
};

// The order of positions in the files the builder writes: the same file for
// the same tree.
bool positionbefore(const position& a, const position& b);

}  // namespace vorn
