// The games of vorn label: games of the engine against itself at a small
// depth from the openings with random plies after them; a share of the quiet
// positions of every phase (no capture for either side) is searched deeper
// and written with that search's value and the game's result. A part writes
// its file under a temporary name game by game, with a note of how far it
// got, so that a part killed and started again goes on where it stopped and
// ends with the same file as one that ran through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/gameparts.h"
#include "cli/selfplaygame.h"
#include "game/openings.h"

namespace vorn::cli {

struct labeloptions : gamepartoptions {
    selfplaysettings play{.depth = 6, .randomplies = 6};  // the games
    int labeldepth = 10;  // the labels' search depth
    int sample = 4;       // one quiet position in this many is labelled, at random
};

// How far a part got: games played and the bytes of the temporary file
// they wrote, with the games' results for black (lost, drawn, won).
struct labelprogress {
    int games = 0;
    uint64_t bytes = 0;
    int results[3] = {0, 0, 0};
};

// The names a part's work goes under while it runs.
std::string labeltemporary(const std::string& out);
std::string labelnote(const std::string& out);

// The note of a part that started before, if it is one the temporary file
// agrees with; otherwise none (the part starts afresh).
labelprogress readlabelnote(const std::string& out);

// Plays and labels the games of the part o.partindex of o.parts, going on
// from where a previous run stopped; 0 when the part's file is complete.
// The engine (evaluation, databases, table) must be set up.
int labelpart(const labeloptions& o, const std::vector<opening>& openings);

}  // namespace vorn::cli
