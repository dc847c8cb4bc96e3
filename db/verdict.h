// What the databases say of a position in words, and of each of its moves,
// the best first: "win, converts in 7 moves" where distance files tell the
// way. vorn db prints it and the page's analysis shows it.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

// "win", "loss", "draw", "unknown" for a value of db/lookup.h.
const char* dbvalueword(int value);

// The winner's moves up to its conversion, that one included, of a won or
// lost position (for its side to move or the opponent); 0 when the
// distance files do not tell.
int dbconversionmoves(const position& p, int value);

// ", converts in 7 moves" for a win, ", the opponent converts in 7 moves"
// for a loss, nothing without a distance (moves 0).
std::string dbdistancewords(int value, int moves);

// A move of a position and its value for the side that makes it.
struct dbmoveverdict {
    move m{};
    std::string text;  // the move as notation writes it
    int value = 0;     // DB_WIN, DB_LOSS, DB_DRAW or DB_UNKNOWN
    int moves = 0;     // to the conversion, 0 when not known
};

// Every legal move of p by the databases (captures resolved through their
// successors): wins first, the fastest first, then draws, the unknown, and
// losses last, the slowest before the faster ones.
std::vector<dbmoveverdict> dbmovesbyvalue(const position& p);

}  // namespace vorn
