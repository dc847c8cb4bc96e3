// The host's 8x8 board and the position texts, and their conversion to and
// from the engine's position.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"

namespace vorn {

// Host cell codes.
constexpr int32_t CELL_EMPTY = 0;
constexpr int32_t CELL_WHITEMAN = 5;
constexpr int32_t CELL_BLACKMAN = 6;
constexpr int32_t CELL_WHITEKING = 9;
constexpr int32_t CELL_BLACKKING = 10;

// A host board is 64 cells, board[x][y] at element 8x + y; only the 32 cells
// with x + y even are playing squares.
using hostboard = int32_t[8][8];

// The host cell of bit j: y = j / 4, x = 2 * (j % 4) + y % 2.
constexpr int cellx(int bit) { return 2 * (bit % 4) + ((bit / 4) % 2); }
constexpr int celly(int bit) { return bit / 4; }

// Fills the four piece sets from the board; color is left to the caller.
void boardtoposition(const hostboard board, position& p);

// Writes the 32 playing cells; the other cells keep what they held.
void positiontoboard(const position& p, hostboard board);

// Writes only the playing cells whose piece differs between before and
// after, as a move changes them; every other cell keeps what the host had on
// it, a code the engine does not know included.
void changestoboard(const position& before, const position& after, hostboard board);

// The lenient reader of the engine commands: clears the board, fills it from
// a text such as "W:W21,22,K30:B1,2,K9" and stores the side to move. Only the
// first 255 characters are read; missing fields give no pieces, an item
// without digits and a square outside 1..32 are ignored.
constexpr int POSITIONTEXTMAX = 255;
void texttoboard(const char* text, hostboard board, int& color);

// The strict reader of the command line: the same texts, also with the two
// piece lists in either order and with ranges ("B:W21-32:B1-12"). Returns
// false and a message naming what is wrong for a malformed text or an
// impossible position.
bool parsepositiontext(const std::string& text, position& p, std::string& error);

// The position text, white's list first: "B:W21,22,K30:B1,2,K9".
std::string positiontext(const position& p);

// Whether a position could occur: disjoint sets, at most 12 pieces a side,
// no man on its own crowning row. Names the fault when it could not.
bool plausibleposition(const position& p, std::string& error);

}  // namespace vorn
