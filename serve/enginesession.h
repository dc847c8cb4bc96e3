// The one engine of the process, driven through its C interface as a host
// drives it: one search at a time (a move or an analysis), the play-now flag,
// the live status text, the game the engine last saw and the commands.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "serve/engineapi.h"

namespace vorn::serve {

// The longest analysis: far beyond any wait, so that it ends by a stop, a
// decided value or the depth limit.
constexpr double ANALYSISSECONDS = 86400;

struct sessionstate {
    engineapi api;
    std::mutex lock;
    std::condition_variable changed;
    const char* task = nullptr;  // "a move", "an analysis", "a command" while the engine works; null when idle
    int playnow = 0;             // the host's flag, read by the search at every node
    // The status text of the search, written and read only by the thread
    // that searches; the other threads read the copy the watcher keeps.
    char status[VORN_STATUSTEXTSIZE] = "";
    std::mutex statuslock;
    std::string statuscopy;
    // The positions of the game the engine played in last, oldest first,
    // ending with the position after its move; empty when the next move
    // begins a new game for the engine.
    std::vector<position> lastgame;
    // The analysis runs on a thread of its own while the page listens.
    std::thread analysis;
    bool analysisdone = false;
    std::string analysisresult;  // the status text the analysis ended with
    int staticevaluation = 0;
};

extern sessionstate& session;

// Hands the session the engine and lets it initialise (its first getmove);
// the previous engine's work is stopped first.
void initsession(const engineapi& api);
// Stops what the engine is doing, waits for it and forgets the game.
void resetsession();

// Claims the engine for a task; false, with the task that holds it, when it
// is busy.
bool begintask(const char* task, std::string& holder);
void endtask();

struct enginereply {
    int claim = VORN_UNKNOWN;
    position after{};
    std::string status;
    double searchseconds = 0;  // the time inside getmove
};

// The engine's move in the last position of game (oldest first), within the
// task "a move". The engine is told that a new game begins unless game goes
// on from the one it last played in.
enginereply sessionmove(const std::vector<position>& game, double seconds);

// Starts the analysis of p on its own thread, within the task "an
// analysis", which ends with it.
void startanalysis(const position& p);
// Whether the analysis has ended; its last status text goes to result.
bool analysisended(std::string& result);

// The last status line of the search (or of the last search), as the
// engine's watcher handed it over.
std::string livestatus();

// The task that holds the engine, or "" when it is idle.
std::string currenttask();

// Raises the play-now flag when the engine searches and waits up to
// waitmilliseconds for it to become idle. False when nothing was searching.
bool stopsearch(int waitmilliseconds, double& waitedmilliseconds, bool& idle);

// The best moves of p with their values and lines, searched for `seconds`
// in all, within the task "the best lines"; empty when the engine offers no
// such search.
std::vector<analysedmove> bestlines(const position& p, double seconds);

// What the databases say of p and of its moves, within a task the caller
// holds; false beyond them, or when the engine offers no such lookup
// (offered set false then).
bool databaseview(const position& p, databaseanswer& answer, bool& offered);

// One engine command within the task "a command": its reply and result.
int enginecommand(const std::string& command, std::string& reply);

// Whether the engine can search with the learned evaluation (its weights are
// loaded), within a task the caller holds. An engine that offers no such
// question counts as having them when its about text says it evaluates with
// them, which it says only while the Evaluation setting asks for them.
bool learnedevaluationloaded();

}  // namespace vorn::serve
