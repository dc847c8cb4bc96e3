// The status record of a search: what an iteration or a probe of the root
// found, with the counters the status line shows. The status line is
// written from it (search/statusline.h); the hosts linked with the engine
// read the record, not the line.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// The moves of the best line a record keeps (and the status line shows).
constexpr int LINEMOVES = 8;

// How the value bounds the true value: a probe of the root tells only on
// which side of its bound the value lies.
enum class valuebound : char {
    exact = '=',
    below = '<',  // the true value is below `value`
    above = '>',  // the true value is above `value`
};

struct searchresult {
    position root{};          // the line starts here
    int plies = 0;            // the depth of the iteration
    int deepestply = 0;       // the deepest ply a node was searched at
    double leafplies = 0;     // the mean ply of the leaves
    double seconds = 0;       // since the search's start
    int value = 0;            // for the side to move at the root, as the bound says
    valuebound bound = valuebound::exact;
    uint64_t nodes = 0;       // every thread's
    float dbshare = 0;        // per cent of the database probes found in the cache
    bool cutoffs = false;     // whether any node was cut off
    float firstcutshare = 0;  // per cent of the cut-offs on the first move
    int linelength = 0;
    move line[LINEMOVES] = {};
};

}  // namespace vorn
