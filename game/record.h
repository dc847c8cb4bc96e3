// The notation of a move in a game record.
#pragma once

#include <string>

#include "board/position.h"

namespace vorn {

// Start and end ("11-15", "22x15"), with every landing square ("1x10x19")
// when start and end alone would name more than one capture.
std::string recordtext(const position& p, const move& m);

}  // namespace vorn
