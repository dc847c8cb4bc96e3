// Values the databases give through the moves of a position: a position with
// a capture to make is not stored, so its value is the best over its
// captures, each successor resolved the same way.
#pragma once

#include "board/position.h"

namespace vorn {

// The value for the side to move of a position after a move: lost without
// pieces, unknown beyond the loaded set, resolved through its captures when
// it has one, else the lookup's.
int dbresolvedvalue(const position& p);

// The best value over the moves of a position for its side to move, each
// successor resolved as above: a win when one successor is lost, unknown
// when one is unknown before any win, else a draw or a loss.
int dbbestovermoves(const position& p);

}  // namespace vorn
