// What vorn selfplay and vorn label both ask of a game's positions: the
// seed of a game, whether a position is quiet, its hand-tuned value and the
// databases' exact result.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn::cli {

// A well-mixed 64-bit value of x: one game's seed from the run's seed and
// the game's number.
uint64_t mixseed(uint64_t x);

// No capture for either side: the positions the trainer learns from.
bool quiet(const position& p);

// The hand-tuned value, also while the learned weights play.
int16_t handvalue(const position& p);

// The databases' exact result for black (1 won, 0 drawn, -1 lost), or 2
// where they do not reach or the side to move has a capture.
int databaseresult(const position& p);

}  // namespace vorn::cli
