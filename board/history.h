// The history counts that order the quiet moves: for every from and to
// square the depth credited to moves between them when they refuted a
// window, and the sum of those credits. The search writes them; the move
// generator only reads them.
#pragma once

#include <cstdint>

namespace vorn {

struct historytable {
    uint32_t total;
    int32_t counts[32][32];
};

}  // namespace vorn
