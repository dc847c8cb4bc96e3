// The worker side of vorn match: a worker process loads both engine
// libraries, plays the games it is given and answers one line a game.
#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/enginelibrary.h"
#include "game/openings.h"
#include "game/referee.h"

namespace vorn::cli {

// Settings of one engine for one match, such as "book 0": each is sent as
// the command "set NAME VALUE".
using enginesettings = std::vector<std::pair<std::string, std::string>>;

// Search threads of each engine; 0 leaves the engine as it starts.
struct threadcounts {
    int first = 0;
    int second = 0;
};

// What every worker of a match plays with.
struct matchplan {
    std::string first, second;  // the two libraries, A and B
    std::vector<opening> openings;
    double seconds = 0.1;         // A's time a move, and B's without secondseconds
    double secondseconds = -1;    // B's time a move when it has its own (time odds)
    int games = -1;  // -1 until the openings are read: both colours of every opening
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    threadcounts threads;
    enginesettings firstsettings, secondsettings;
};

// The opening of game g: each opening is played twice, A black first.
const opening& openingofgame(const matchplan& plan, int g);
inline bool firstisblack(int g) { return g % 2 == 0; }

// B's time a move: its own, or A's when the match gives no odds.
inline double secondsofsecond(const matchplan& plan) {
    return plan.secondseconds >= 0 ? plan.secondseconds : plan.seconds;
}

// Loads both libraries; the same file twice is loaded from a private copy
// the second time, so that the two engines share no state.
bool loadboth(const std::string& first, const std::string& second, enginelibrary& a, enginelibrary& b,
              std::string& error);

// A worker: loads the libraries, plays the games g with g % jobs == worker
// and writes a game line for each to fd, or one error line when the engines
// cannot be made ready.
[[noreturn]] void playworkergames(int worker, const matchplan& plan, int fd);

// One answer line of a worker, read back: a game or an error.
struct workeranswer {
    bool error = false;
    std::string message;  // the error's
    int game = -1;
    refereedgame played;
};

// Reads a worker's line; false for a line that is neither a game nor an
// error.
bool readworkeranswer(const std::string& line, workeranswer& answer);

}  // namespace vorn::cli
