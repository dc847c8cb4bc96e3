// The game as the engine has followed it since the last conversion (a man
// move or a capture): the positions, for a repetition the short game
// history of the search no longer reaches, and how many plies have passed,
// for the 40-move rule. A host passes no such count: the record infers it
// from the successive boards the engine is given, and starts afresh on a
// board that does not follow from the last one by a legal move.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// Forty moves of each side without a man move or capture draw the game.
constexpr int QUIETPLIESLIMIT = 80;

// Positions kept: every one since the last conversion while the 40-move
// rule can still let the game go on.
constexpr int GAMERECORDSIZE = 128;

struct gamerecord {
    uint32_t keys[GAMERECORDSIZE];   // entry length - 1 is the last position
    uint32_t locks[GAMERECORDSIZE];
    int length;                      // 0: nothing followed yet
    int quietplies;                  // plies since the last conversion (0 when unknown)
    position last;                   // the last position, side to move included
};

// Forgets the game: the record holds nothing.
void resetgamerecord(gamerecord& r);

// The record of a game that starts (or is taken up) at p: p alone, no
// plies counted.
void startgamerecord(gamerecord& r, const position& p);

// Whether the move from `before` to `after` resets the 40-move count: a
// man moved (a crowning too) or a piece was captured.
bool convertingstep(const position& before, const position& after);

// The position the engine is given: the same as the last one changes
// nothing; one a legal move leads to from the last is appended (counted, or
// starting the count afresh after a conversion); any other, or a new game,
// starts the record at p.
void followposition(gamerecord& r, const position& p, bool newgame);

// The engine's own move, from the last position to p.
void recordmove(gamerecord& r, const position& p);

// Whether the record ends with the position of this key and lock.
bool gamerecordendsat(const gamerecord& r, uint32_t key, uint32_t lock);

}  // namespace vorn
