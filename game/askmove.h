// Asking an engine for a move through getmove, as a host does: the board of
// the host interface in, the position after the engine's move out.
#pragma once

#include <string>

#include "board/position.h"
#include "game/enginelibrary.h"

namespace vorn {

struct enginemove {
    int claim = VORN_UNKNOWN;  // getmove's result: VORN_DRAW, VORN_WIN, VORN_LOSS or VORN_UNKNOWN
    position after{};          // the board getmove left, the other side to move
    std::string status;        // the status text getmove wrote
};

// One getmove on p with the time, the info bits and the play-now flag given
// (playnow may be null). The answer is whatever the engine left on the
// board: findmove tells whether it is a legal move of p.
enginemove askmove(getmovefunction getmove, const position& p, double seconds, int info, int* playnow);

}  // namespace vorn
