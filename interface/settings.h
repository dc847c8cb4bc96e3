// The user settings: values that persist from one run of the host to the
// next in a per-user store, beside the version of the engine that wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
inline constexpr char SETTING_SEARCH[] = "Search";
inline constexpr char SETTING_VERSION[] = "Version";

// The values of the settings; their ranges and defaults are the rows of
// interface/settingtable.h.
struct settings {
    int32_t hashsize = 0;     // transposition table in MB
    int32_t dbcachesize = 0;  // database cache in MB, used by the next initialisation
    int32_t usebook = 0;      // 0: no book; otherwise handed to the book's move choice
    int32_t allscores = 0;    // 1: every search runs in all-scores mode
    std::string dbpath;       // folder of the endgame databases, at most DBPATHMAX characters
    int32_t threads = 0;      // search threads, 1..usablethreads()
    int32_t evaluation = 0;   // 0: the hand-tuned evaluation; 1: the learned one
    int32_t search = 0;       // 0: the full-width search; 1: the selective one
};

// The most search threads a setting may ask for: one per processor, at most
// THREADSMAX. usablethreads clamps a number into 1..that.
constexpr int32_t THREADSMAX = 64;
int32_t maxthreads();
int32_t usablethreads(int64_t threads);

// Loads the settings from the store, or creates the store with the
// defaults; a store that exists is read, never written. Runs once per loaded
// library: later calls do nothing, also after a failed load. A value that is
// missing, damaged or refused by its row keeps its default, the others are
// read; each problem becomes one log line (see takependinglog in
// interface/state.h) and one of settingsproblems(). The stored table size
// is the size the next initialisation allocates.
void loadsettings();

// What the load found wrong with the store, one line each.
const std::vector<std::string>& settingsproblems();

// Writes the one setting of that store name (one of the SETTING_ names),
// and the version, into the store. False, with a log line, when the store
// cannot be written.
bool storesetting(const char* name);

}  // namespace vorn
