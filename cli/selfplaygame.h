// One game of the engine against itself, as vorn selfplay and vorn label
// play them: from an opening, random moves in the first plies and a search
// of a fixed depth after them, until the rules or the databases end it.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "board/position.h"
#include "eval/learned/trainingdata.h"
#include "game/openings.h"

namespace vorn::cli {

struct selfplaysettings {
    int depth = 6;        // the search depth of the moves
    int randomplies = 4;  // plies after the opening played at random
    int plylimit = 300;   // a game this long is drawn
};

// Shown every position of a game before its move is chosen, with the
// game's random numbers: what it draws from them is drawn before the
// random move.
using gamewatcher = std::function<void(const position&, std::mt19937_64&)>;

// The value of a search of p to the depth, and its best move.
int searchvalue(const position& p, int depth, move& best);

// Plays the game from the opening with the random numbers of the seed;
// its result for black: 1 won, 0 drawn, -1 lost. The engine (evaluation,
// databases, table) must be set up.
int playselfgame(const opening& start, uint64_t seed, const selfplaysettings& s, const gamewatcher& watch);

// Gives each record the game's result for its side to move.
void giveresult(std::vector<learned::trainingrecord>& records, int blackresult);

}  // namespace vorn::cli
