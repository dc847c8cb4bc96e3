// What the databases say of a position and of each of its moves, as the
// page's analysis shows it beside the search: "win, converts in 7 moves"
// and the moves by it, the way vorn db prints them.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "db/verdict.h"

namespace vorn::serve {

struct databaseanswer {
    bool covered = false;   // the position lies within the databases
    int value = 0;          // for the side to move (db/lookup.h), by its captures when it must capture
    int moves = 0;          // the winner's moves to its conversion, 0 when not known
    bool bycaptures = false;  // a capture to make: the files hold no value, its captures give it
    std::vector<dbmoveverdict> rows;  // every move, the best first
};

// The answer of the engine's databases in this process (the vorn command's
// own engine); false when the position lies beyond them or there are none.
bool localdatabaseview(const position& p, databaseanswer& answer);

// "win, converts in 7 moves", "draw", "win, converts in 1 move (by its
// captures)".
std::string databasewords(const databaseanswer& answer);

}  // namespace vorn::serve
