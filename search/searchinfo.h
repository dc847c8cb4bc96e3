// One search thread's worker record (searchinfo): its root, counters,
// clock, texts and per-ply state, read by every search routine of that
// thread; the state all threads share is sharedsearch (search/searchstate.h).
// Also the game history entries used for repetition detection and the
// per-ply capture counts.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/history.h"
#include "board/position.h"
#include "search/countermoves.h"
#include "search/gamerecord.h"
#include "search/searchresult.h"

namespace vorn {

// One game-history entry: the key of a position and whether the move that
// reached it was irreversible (a man move or a capture).
struct gamehistoryentry {
    uint32_t key;
    int32_t irreversible;
};

// 11 game positions (entries 0..10, entry 10 is the root) and one entry per
// search ply: entry p + 10 holds the position at ply p.
constexpr int GAMEHISTORYSIZE = 110;
constexpr int MAXPLY = 99;

// The host's status text holds this many bytes, the terminator included;
// nothing the engine writes into it is longer.
constexpr int STATUSTEXTSIZE = 1024;

// The node search reads the clock, and publishes its node count, whenever
// the count is a multiple of this.
constexpr uint32_t NODESPERCHECK = 65536;

// Whether the node search keeps to the clock: a timed search raises its own
// play-now flag at the hard limit; an untimed one ends by its depth, a
// decided value or the flag another thread raises (a helper, an analysis
// by depth or until decided).
enum searchmode : int32_t {
    TIMEDSEARCH = 0,
    UNTIMEDSEARCH = 1,
};

struct searchinfo {
    uint32_t nodes;
    // nodes as the search last published them (every NODESPERCHECK nodes) for
    // another thread to read: the calling thread reads its helpers' counts.
    uint32_t publishednodes;
    uint32_t leaves;
    uint32_t leafplies;
    uint32_t cutoffs;
    uint32_t firstcutoffs;
    uint32_t dbhits;
    uint32_t dbnotcached;
    int32_t maxply;
    int32_t ply;
    vorn::searchmode searchmode;
    int32_t allscoresflag;
    int32_t searchage;      // search number modulo 4
    int32_t iteration;      // the depth in plies of the running iteration
    int32_t sharing;        // other threads search the same root (search/helpers.h)
    int32_t* playnow;       // the host's play-now flag: read and written only through the helpers below
    char* statustext;       // the host's status text, at most STATUSTEXTSIZE bytes
    uint32_t hashkey;
    uint32_t hashlock;
    piececount counts;
    gamehistoryentry* gamehistory;
    // The game since the last conversion, when it ends with this search's
    // root; null otherwise (an analysis of another position).
    const gamerecord* record;
    double starttime;       // monotonic clock, milliseconds
    double maxtime;         // seconds
    double hardlimit;       // seconds
    historytable history;
    // Entry p: the number of captures generated at the node searched at ply p.
    int32_t plycaptures[MAXPLY];
    // Entry p: whether the move into ply p reset the 40-move count (a man
    // move or any capture), written with the game history's entry p + 10.
    int8_t plyconverts[MAXPLY + 1];
    // Entry p: the from-to signature of the move into ply p, written with
    // the game history's entry p + 10.
    uint32_t plymoves[MAXPLY + 1];
    // The selective search's counter moves (search/countermoves.h).
    countermovetable countermoves;
    // The status record of the last status line of counters written, when
    // hasresult is set.
    searchresult result;
    bool hasresult;
};

// What the caller of one search decides; the rest of the record follows
// from the root position.
struct searchsetup {
    gamehistoryentry* gamehistory = nullptr;  // null: the engine's own game history
    int32_t* playnow = nullptr;
    char* statustext = nullptr;
    vorn::searchmode searchmode = TIMEDSEARCH;
    int32_t searchage = 0;
    bool allscores = false;
    double maxtime = 0;    // seconds
    double hardlimit = 0;  // seconds
};

// The factory of search records: a fresh record for the root p, with its
// hash key and lock, its piece counts, the setup's history, texts, flag,
// mode and times, the engine's game record when it ends with p, and the
// start time now.
void makesearchinfo(searchinfo* si, const position& p, const searchsetup& setup = {});
searchinfo makesearchinfo(const position& p, const searchsetup& setup = {});

// A helper thread's record beside the calling thread's search: the caller's
// root (key, lock, counts), game record and clock, age and time; the game part of the
// history (entries 0..10) copied into the helper's own history, whose search
// plies are its own; the helper's interrupt flag as its play-now flag. It
// has no clock test of its own (untimed): the calling thread stops it.
void makehelperinfo(searchinfo* helper, const searchinfo& caller, gamehistoryentry* history, int32_t* interrupt);

// The record points into a host's buffers (status text, play-now flag) only
// during the host's call.
inline void releasehostbuffers(searchinfo* si) {
    si->statustext = nullptr;
    si->playnow = nullptr;
}

// The play-now flag is shared with the host's thread: every access is atomic
// and reads it afresh.
inline int32_t readplaynow(const searchinfo* si) {
    return si->playnow ? std::atomic_ref<int32_t>(*si->playnow).load(std::memory_order_relaxed) : 0;
}
inline void writeplaynow(searchinfo* si, int32_t value) {
    if (si->playnow) std::atomic_ref<int32_t>(*si->playnow).store(value, std::memory_order_relaxed);
}

inline void publishnodes(searchinfo* si) {
    std::atomic_ref<uint32_t>(si->publishednodes).store(si->nodes, std::memory_order_relaxed);
}
inline uint32_t publishednodes(const searchinfo* si) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(si->publishednodes)).load(std::memory_order_relaxed);
}

}  // namespace vorn
