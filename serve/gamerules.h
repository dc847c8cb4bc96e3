// The game as the server sees it: position texts of a bounded length, games
// checked move by move, and the end of a game by the rules. The legal moves
// with their texts and paths are the host kit's (game/legalmoves).
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "game/legalmoves.h"
#include "game/rules.h"

namespace vorn::serve {

// The longest position text and game the server reads.
constexpr size_t POSITIONTEXTLIMIT = 256;
constexpr size_t GAMELIMIT = 1000;

// Reads a position text ("start" included); false and a message naming the
// fault for a malformed text or an impossible position.
bool readfen(const std::string& text, position& p, std::string& error);

// The rules of a board in the page: no ply limit, the first position counts
// toward a repetition, and a side without a move has lost before any draw.
using vorn::gameend;
using vorn::QUIETPLIESDRAW;
gamerules boardrules();

// The end of the game whose positions are given oldest first (each one a
// legal move after the one before it, the last one the current position).
gameend gameresult(const std::vector<position>& game);

// Checks that every position of the game follows the one before by a legal
// move; names the first that does not.
bool checkgame(const std::vector<position>& game, std::string& error);

}  // namespace vorn::serve
