// The referee of a game between two engine libraries: it plays an opening,
// then asks each engine for its move in turn, checks every move and ends the
// game by the rules, not by the engines' claims.
#pragma once

#include <string>
#include <vector>

#include "game/enginelibrary.h"
#include "game/openings.h"
#include "game/rules.h"

namespace vorn {

// A game this long is drawn.
constexpr int REFEREEPLIES = 400;

// The referee's rules: a game of REFEREEPLIES plies is drawn, and the draws
// by rule are found right after the move that makes them. The position
// after the opening is the first one the repetition rule counts.
gamerules refereerules();

struct refereedgame {
    int blackpoints = 1;  // 2 a black win, 1 a draw, 0 a white win
    int plies = 0;
    std::string reason;
    std::vector<std::string> moves;  // in record notation, the opening's included
};

// What the referee does around each engine move, such as a watchdog that
// ends a process whose engine never answers; either may be null.
struct moveguard {
    void (*arm)(double seconds) = nullptr;
    void (*disarm)() = nullptr;
};

// Plays one game from the opening, black's engine first. A move that is not
// legal loses the game for the side that made it.
refereedgame refereegame(const opening& o, getmovefunction black, getmovefunction white, double seconds,
                         const moveguard& guard = {});

// The time a move of each colour's engine, for games at time odds.
struct movetimes {
    double black = 0.1;
    double white = 0.1;
};

// The same game with each engine's own time a move.
refereedgame refereegame(const opening& o, getmovefunction black, getmovefunction white, const movetimes& times,
                         const moveguard& guard = {});

// 2, 1 or 0 for a result text "1-0", a draw or "0-1".
int blackpointsof(const std::string& result);

}  // namespace vorn
