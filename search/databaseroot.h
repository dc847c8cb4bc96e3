// The move at a root the databases call won, where distance files are
// present: the winning move with the fewest moves to conversion, without a
// search. Following it the distance falls with every move of the winner, so
// no position repeats and the conversion comes before the 40-move rule can
// end the game (unless it has been counting for longer than the distance).
#pragma once

#include "board/position.h"

namespace vorn {

// False when there is no such root (no distance files, a root beyond the
// databases or not won, a distance that cannot be read): the search
// decides then. Else best is the move, value the win's value for the
// claim, and the status text (when not null) says how far the conversion is.
bool databaserootmove(const position& p, move& best, int& value, char* statustext);

}  // namespace vorn
