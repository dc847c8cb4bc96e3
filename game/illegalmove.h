// Why a move text of a game record names no legal move.
#pragma once

#include <string>

#include "board/position.h"

namespace vorn {

// The reason, for a text that parsemove does not find among the legal
// moves of p: "no piece on 18", "a capture is compulsory: 23x14", "the
// capture must be taken to its end: 18x11x4", "square 15 is not empty", ...
std::string illegalreason(const position& p, const std::string& text);

}  // namespace vorn
