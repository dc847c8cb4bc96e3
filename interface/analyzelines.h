// The best moves of a position, each with its value and line: every
// successor analysed in turn (a ply less deep, or for its share of the
// time), best first.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

struct analysedmove {
    std::string move;    // in standard notation
    int value = 0;       // for the side to move of the position
    std::string status;  // the successor's last status line
};

// Every legal move of p analysed as analyze would (mode, maxdepth and
// seconds as analyzebody takes them), best first; empty without a move.
std::vector<analysedmove> analysemoves(const position& p, int mode, int maxdepth, double seconds);

// The best line of a status line: the moves after its " pv ", or "".
std::string linefromstatus(const std::string& status);

}  // namespace vorn
