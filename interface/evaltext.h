// The term breakdown of the static evaluation that the "staticevaluation"
// command replies with.
#pragma once

#include <cstddef>

#include "board/position.h"

namespace vorn {

// Writes the breakdown of p, every term from the side to move's point of
// view, into out (at most size bytes). False when it cannot be made.
bool staticevaluationtext(const position& p, char* out, size_t size);

}  // namespace vorn
