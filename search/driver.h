// The search driver: one getmove call turned into a move, with the game
// history, the forced-move test, iterative deepening under the time limits,
// the play-now flag and the claims.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/searchinfo.h"

namespace vorn {

// Result codes: the claims of getmove.
constexpr int CLAIM_DRAW = 0;
constexpr int CLAIM_WIN = 1;
constexpr int CLAIM_LOSS = 2;
constexpr int CLAIM_NONE = 3;

// Information bits of getmove.
constexpr int INFO_NEWGAME = 1;
constexpr int INFO_HARDISMAXTIME = 2;
constexpr int INFO_ALLSCORES = 8;
constexpr int INFO_HARDTENTIMES = 16;
constexpr int INFO_CLEARTABLE = 32;

// Searches p for at most about maxtime seconds and plays the chosen move on
// it (the side to move flips). statustext (STATUSTEXTSIZE bytes) receives the
// status lines and the claim text; playnow is the host's flag, which the
// caller clears when its call begins (before any initialisation, so that an
// interrupt during it counts). Returns a CLAIM_ code. Initialises the engine
// through sharedsearch.hooks.initialise when needed; without it an uninitialised engine
// refuses, leaving the position as it is.
int searchdriver(searchinfo* si, position& p, double maxtime, char* statustext, int32_t* playnow, int info);

// Whether the root's captures leave no choice: exactly one capture, or two
// that lead through three single captures each to the same position.
bool forcedroot(const position& p);

// Iterative deepening to a fixed depth in plies (1, 3, 5, ... and the depth
// itself) without a time limit, as the driver deepens. Returns the value;
// the best move goes to best. si's game history is kept (null: the
// engine's); the rest of the record is made afresh here. Runs on the search threads set with
// setsearchthreads (search/helpers.h); si counts the calling thread's nodes,
// helpernodes() those of the helpers.
int fixeddepthsearch(searchinfo* si, const position& p, int plies, move& best);

}  // namespace vorn
