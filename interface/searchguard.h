// The engine searches on one host call at a time, and during a search only
// the play-now flag may change from another thread. getmove, analyze and
// bookgen hold the engine for the whole call; a command that would change
// what a search reads (the settings, the table, the databases, exit,
// initvorn) asks for the engine without waiting and is refused while a
// search holds it.
#pragma once

#include <mutex>

namespace vorn {

// The lock a search call holds, alive for the whole process.
std::mutex& enginesearchlock();

// Held by a search call from its start to its end; waits for a command that
// is being carried out.
class searchhold {
public:
    searchhold() : hold(enginesearchlock()) {}

private:
    std::lock_guard<std::mutex> hold;
};

// Held by a command that changes what a search reads; granted() is false
// while a search runs, and the command is then refused.
class changehold {
public:
    changehold() : hold(enginesearchlock(), std::try_to_lock) {}
    bool granted() const { return hold.owns_lock(); }

private:
    std::unique_lock<std::mutex> hold;
};

}  // namespace vorn
