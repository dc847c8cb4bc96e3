// The notation of a move in a game record.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

// Start and end ("11-15", "22x15"), with every landing square ("1x10x19")
// when start and end alone would name more than one capture.
std::string recordtext(const position& p, const move& m);

// The texts of the first count moves of a list, no two alike: as
// recordtext, but where the list holds the same capture more than once (a
// king going round a loop one way and the other), each is written with its
// own landing squares, the first with the first way round and so on.
std::vector<std::string> recordtexts(const position& p, const movelist& list, int count);

}  // namespace vorn
