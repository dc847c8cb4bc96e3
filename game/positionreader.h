// The position a host is given: a position text, or "start" for the
// starting position.
#pragma once

#include <string>

#include "board/position.h"

namespace vorn {

// The word that names the starting position.
inline constexpr char STARTWORD[] = "start";

// Reads "start" or a position text such as B:W21-32:B1-12; false, with what
// is wrong with the text, for a malformed one or an impossible position.
bool readpositionorstart(const std::string& text, position& p, std::string& why);

}  // namespace vorn
