// The scale of the search's scores, from the side to move's point of view:
// a side without pieces or moves at ply p scores p - WINSCORE, so a score
// beyond DECIDEDSCORE either way is a win or a loss found within reach.
#pragma once

namespace vorn {

constexpr int WINSCORE = 2000;

// A value beyond this is a win or a loss found: deeper iterations cannot
// change it, so every deepening stops there.
constexpr int DECIDEDSCORE = 1900;
constexpr bool decided(int value) { return value > DECIDEDSCORE || value < -DECIDEDSCORE; }

}  // namespace vorn
