// Helper threads of the search. With N search threads the calling thread
// runs the search as it always does, and N - 1 helpers search the same root
// at the same time, sharing the transposition table and the databases; each
// has its own search record, history, killers, game history and move lists.
// They search the root moves the calling thread has still to come to, and
// its first move at the same depth or a ply deeper, and deeper again each
// time they are done with it; their table entries are what speeds up the calling
// thread's search. Only the calling thread controls the time, writes the
// status text, reads the host's play-now flag and chooses the move; the
// helpers stop when it stops them, and none outlives the call that started
// them. The threads are started on first use and reused across calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "search/searchinfo.h"

namespace vorn {

// The most search threads, the calling one included.
constexpr int MAXSEARCHTHREADS = 64;

// Each helper's stack: deep lines keep a move list per ply on it.
constexpr size_t HELPERSTACKBYTES = size_t{16} << 20;

// The number of search threads the next searches run with, clamped to
// 1..MAXSEARCHTHREADS; 1 is the search of the calling thread alone. Helpers
// not needed any more stay asleep.
void setsearchthreads(int threads);
int searchthreads();

// Starts the helpers on the root of the calling thread's search (its record
// gives the root's key, lock, counts, search age and game history). A helper
// that cannot be started is done without. Does nothing with one thread.
// Sets si's sharing mark while they run.
void starthelpers(searchinfo* si, const position& root);

// Tells the helpers the calling thread's next null-window probe of the root
// (firstlevel calls it): the root list as it stands, the depth and the bound.
// Does nothing unless si is the record the helpers were started for.
void announceprobe(const searchinfo* si, const movelist& list, int depth, int beta);

// Nodes being searched, for the threads to keep out of one another's way:
// the node search marks a node of at least SHAREDEPTH quarter plies while it
// searches its moves. A slot holds the key and lock of one node; two nodes
// on one slot only cost the first mark.
constexpr int SHAREDEPTH = 8;
constexpr size_t BUSYSLOTS = size_t{1} << 15;
struct busymarktable {
    uint64_t slots[BUSYSLOTS];
};
extern busymarktable busymarks;

inline uint64_t& busyslot(uint32_t key) { return busymarks.slots[key & (BUSYSLOTS - 1)]; }

inline uint64_t busyword(uint32_t key, uint32_t lock) { return (static_cast<uint64_t>(lock) << 32) | key; }

inline void markbusy(uint32_t key, uint32_t lock) {
    std::atomic_ref<uint64_t>(busyslot(key)).store(busyword(key, lock), std::memory_order_relaxed);
}

inline void unmarkbusy(uint32_t key, uint32_t lock) {
    uint64_t mine = busyword(key, lock);
    std::atomic_ref<uint64_t>(busyslot(key))
        .compare_exchange_strong(mine, 0, std::memory_order_relaxed);
}

// Starts reading the slot of a key into the cache ahead of childbusy. Forced
// inline, as prefetchbucket (search/hashtable.h) is: a call of it could be
// dropped as dead.
[[gnu::always_inline]] inline void prefetchbusyslot(uint32_t key) { __builtin_prefetch(&busyslot(key)); }

// Whether another thread searches the child of that key and lock.
inline bool childbusy(uint32_t key, uint32_t lock) {
    return std::atomic_ref<uint64_t>(busyslot(key)).load(std::memory_order_relaxed) == busyword(key, lock);
}

// Stops the helpers and waits until each has left the search (at most the
// time of one node); returns the nodes they visited. Does nothing when none
// runs.
uint64_t stophelpers();

// The nodes the helpers visited in the last search they took part in.
uint64_t helpernodes();

// While the helpers search beside si (the record they were started for):
// the nodes they have visited so far, as each last published them; else 0.
// For the calling thread's status text.
uint64_t runninghelpernodes(const searchinfo* si);

// Ends the helper threads (the "exit" command, the unload). With mayjoin
// each is woken to end by itself and joined; otherwise (a Windows library's
// detach) the platform ends them as its unload allows
// (platform::endsleepingthread). They are started again on demand.
void endhelpers(bool mayjoin);

// Helper threads started and not ended.
int helpersstarted();

// For tests: a function every helper calls, with its number, between its
// reading that the search goes on and its clearing of its play-now flag,
// where a stop must not be lost. None in the engine; set it only while no
// helper runs.
void sethelperwindowhook(void (*hook)(int index));

// Root searches the helpers have begun and ended since the start of the
// process (moves claimed and rounds on the first move).
uint64_t helperrootsearches();

// For tests: whether the calling thread has raised the stop of the current
// search, and the record of the helper of that number (1..), read while it
// runs only by the helper itself.
bool helpersstopping();
const searchinfo* helperrecord(int index);

}  // namespace vorn
