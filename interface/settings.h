// The user settings: six values with built-in defaults that persist from
// one run of the host to the next in a per-user store, plus the version.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

inline constexpr char VERSIONSTRING[] = "1.88d";

// The longest database path; longer paths are refused, never cut.
constexpr size_t DBPATHMAX = 255;

// Names of the values in the store.
inline constexpr char SETTING_HASHSIZE[] = "Hashsize";
inline constexpr char SETTING_DBCACHESIZE[] = "DBcachesize";
inline constexpr char SETTING_USEBOOK[] = "Use Book";
inline constexpr char SETTING_ALLSCORES[] = "All Scores";
inline constexpr char SETTING_DBPATH[] = "DBpath";
inline constexpr char SETTING_THREADS[] = "Threads";
inline constexpr char SETTING_EVALUATION[] = "Evaluation";
inline constexpr char SETTING_VERSION[] = "Version";

struct settings {
    int32_t hashsize = 512;      // transposition table in MB, as last set by the host
    int32_t dbcachesize = 1536;  // database cache in MB, used by the next initialisation
    int32_t usebook = 3;         // 0: no book; otherwise handed to the book's move choice
    int32_t allscores = 0;       // 1: every search runs in all-scores mode
    std::string dbpath;          // folder of the endgame databases, at most DBPATHMAX characters
    int32_t threads = 1;         // search threads, 1..usablethreads()
    int32_t evaluation = 0;      // 0: the hand-tuned evaluation; 1: the learned one
    std::string version;         // written to the store, never read from it
};

// The most search threads a setting may ask for: one per processor, at most
// THREADSMAX. usablethreads clamps a number into 1..that.
constexpr int32_t THREADSMAX = 64;
int32_t maxthreads();
int32_t usablethreads(int64_t threads);

// The evaluation a setting names: 1 is the learned one, anything else the
// hand-tuned one (0).
inline int32_t usableevaluation(int64_t evaluation) { return evaluation == 1 ? 1 : 0; }

// Loads the settings from the store, or creates the store with the defaults.
// Runs once per loaded library: later calls do nothing, also after a failed
// load. Problems become log lines (see takependinglog in interface/state.h);
// a setting whose value is missing or damaged keeps its default, the others
// are read.
void loadsettings();

// Writes the one setting of that name (one of the SETTING_ names) into the
// store. False, with a log line, when the store cannot be written.
bool storesetting(const char* name);

}  // namespace vorn
