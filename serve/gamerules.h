// The game as the server sees it: position texts read by the board's own
// reader, the legal moves with their texts and paths, games checked move by
// move, and the end of a game by the rules.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "game/rules.h"

namespace vorn::serve {

// The longest position text and game the server reads.
constexpr size_t POSITIONTEXTLIMIT = 256;
constexpr size_t GAMELIMIT = 1000;

// Reads a position text ("start" included); false and a message naming the
// fault for a malformed text or an impossible position.
bool readfen(const std::string& text, position& p, std::string& error);

struct legalmove {
    move m;
    std::string text;       // record notation: "11-15", "22x15", "1x10x19" where start and end are ambiguous
    std::vector<int> path;  // square numbers: the start, then every landing square
    position after;
    bool irreversible;  // a man moved or a piece was captured
};

// The legal moves of p in generation order (captures when there is one).
std::vector<legalmove> legalmovelist(const position& p);

// The legal move of p that leads to after; false when there is none.
bool findmove(const position& p, const position& after, legalmove& found);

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
