// The position text, "B:W21,22,K30:B1,2,K9": the strict reader, the
// writer and the check that a position could occur.
#pragma once

#include <string>

#include "board/position.h"

namespace vorn {

// The longest position text read.
constexpr int POSITIONTEXTMAX = 255;

// The strict reader of the command line: the texts of texttoboard, also
// with the two piece lists in either order and with ranges
// ("B:W21-32:B1-12"). Returns
// false and a message naming what is wrong for a malformed text or an
// impossible position.
bool parsepositiontext(const std::string& text, position& p, std::string& error);

// The position text, white's list first: "B:W21,22,K30:B1,2,K9".
std::string positiontext(const position& p);

// Whether a position could occur: disjoint sets, at most 12 pieces a side,
// no man on its own crowning row. Names the fault when it could not.
bool plausibleposition(const position& p, std::string& error);

}  // namespace vorn
