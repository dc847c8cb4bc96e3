// What an engine claims with its move: getmove's result as a word.
#pragma once

namespace vorn {

// "draw", "win" or "loss" for a getmove result that claims one; null for a
// result that claims nothing.
const char* claimname(int result);

// The same, with "none" for a result that claims nothing.
const char* claimtext(int result);

}  // namespace vorn
