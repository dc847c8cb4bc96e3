// Perft: the number of move sequences of a given length, exactly as the
// generators produce them (every listed capture sequence counts once).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// Counts in 64 bits. A depth below 1 counts nothing.
uint64_t perft(const position& p, int depth);

// The same count, through the full generators with ordering values, as the
// search uses them.
uint64_t perftwithordering(const position& p, int depth);

}  // namespace vorn
