// A game's result by the rules: the side to move without a move loses; one
// position (side to move included) the third time since the last man move
// or capture, forty moves each without a man move or capture, and a game
// that reaches its ply limit are drawn.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "board/position.h"

namespace vorn {

// Forty moves each without a man move or capture.
constexpr int QUIETPLIESDRAW = 80;

// Which rules end a game, and in which order they are asked.
struct gamerules {
    int plylimit = 0;                   // a game this many plies long is drawn; 0 for no limit
    int quietlimit = QUIETPLIESDRAW;    // plies without a man move or capture that draw; 0 for no such draw
    bool repetition = true;             // a position the third time draws
    bool countfirst = true;             // the first position counts toward a repetition
    // The referee of a match asks for the draws first, the forty moves
    // before the repetition, right after each move; a position of the
    // board asks whether the side to move has a move first.
    bool drawsfirst = false;
};

// A position as the repetition rule compares it.
using positionkey = std::array<uint32_t, 5>;

// One game as the rules follow it; startgame begins it, playmove tells it
// every move.
struct gamestate {
    gamerules rules;
    position now{};
    int plies = 0;  // the plies played, counted from the game's first position
    int quiet = 0;  // plies since the last man move or capture
    std::map<positionkey, int> seen;  // positions since the last man move or capture
};

struct gameend {
    bool over = false;
    std::string result;  // "1-0" Black won, "0-1" White won, "1/2-1/2"
    std::string reason;  // "white cannot move", "threefold repetition", ...
};

// Begins a game at p, plies plies into it, with nothing repeated yet.
void startgame(gamestate& g, const gamerules& rules, const position& p, int plies = 0);

// Whether m, a legal move of p, moves a man or captures: no position before
// it can come again.
bool irreversiblemove(const position& p, const move& m);

// Plays m, a legal move of the current position.
void playmove(gamestate& g, const move& m);

// Whether and how the game has ended in its current position.
gameend gameresult(const gamestate& g);

}  // namespace vorn
