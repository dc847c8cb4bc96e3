// The host's 8x8 board and the position texts, and their conversion to and
// from the engine's position.
#pragma once

#include <cstdint>
#include <string>

#include "board/fen.h"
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
// first POSITIONTEXTMAX characters are read; missing fields give no pieces,
// an item without digits and a square outside 1..32 are ignored.
void texttoboard(const char* text, hostboard board, int& color);

}  // namespace vorn
