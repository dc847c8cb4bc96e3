// The helper threads of the search and their life cycle.
//
// The calling thread announces every null-window probe of its root (depth
// and bound). The helpers take the probe's root moves one by one, the
// calling thread's first move left out, and search each child exactly as the
// calling thread will search it, with the same depth and bound: when the
// calling thread comes to that move, the child's table entry answers at
// once. With every move taken, a helper searches the calling thread's first
// move beside it, at the probe's depth or a ply deeper by its number and a
// ply deeper each time it is done; the node search's marks of busy nodes
// (search/helpers.h) spread the threads over that move's tree. When the
// table answers even that at once, round after round, the helper waits for
// the next probe instead of spinning.
#include "search/helpers.h"

#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#include "board/moves.h"
#include "platform/platform.h"
#include "search/search.h"

namespace vorn {
namespace {

// One helper: its thread, the two semaphores that hand a search over and
// back, and everything it searches with.
struct helper {
    int32_t interrupt = 0;     // the helper's play-now flag: raised by every new probe and by the stop
    platform::thread thread;
    platform::semaphore go;    // posted by the calling thread: search, or end when quit is set
    platform::semaphore done;  // posted by the helper when it has left the search
    int index = 0;             // 1..
    bool quit = false;
    position root{};
    searchinfo info{};
    gamehistoryentry gamehistory[GAMEHISTORYSIZE] = {};
};

// The helpers' state. Plain pointers and numbers only: nothing here is
// destroyed by the static destructors, which on some systems run before the
// library's unload ends the threads.
struct helperstate {
    helper* helpers[MAXSEARCHTHREADS - 1];
    int started;   // helper threads running (asleep or searching)
    int threads;   // search threads wanted, the calling one included
    int running;   // helpers taking part in the current search
    int32_t stop;  // raised by the calling thread: the search is over
    uint64_t lastnodes;
    searchinfo* caller;  // the calling thread's record
    // The root moves in the order the calling thread's list starts from;
    // its list is always an arrangement of these.
    movelist rootorder;
    int rootcount;
    // The calling thread's current probe: generation (high 32 bits), depth
    // (16 bits) and bound (low 16 bits, offset by 0x8000); the number of
    // root moves handed out, with the generation they belong to in the high
    // 32 bits; the calling thread's first move, an index into rootorder.
    uint64_t probe;
    uint64_t claims;
    int32_t first;
    uint64_t rootsearches;          // counted atomically by the helpers
    void (*windowhook)(int index);  // for tests
};

helperstate pool = {{}, 0, 1, 0, 0, 0, nullptr, {}, 0, 0, 0, 0, 0, nullptr};

int32_t loadflag(const int32_t& value) {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(value)).load(std::memory_order_relaxed);
}
void storeflag(int32_t& value, int32_t to) { std::atomic_ref<int32_t>(value).store(to, std::memory_order_seq_cst); }
uint64_t loadword(const uint64_t& value) {
    return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(value)).load(std::memory_order_seq_cst);
}
void storeword(uint64_t& value, uint64_t to) { std::atomic_ref<uint64_t>(value).store(to, std::memory_order_seq_cst); }

// The next root move of this generation nobody has taken yet (an index into
// rootorder, the calling thread's first move left out), or -1.
int claimrootmove(uint32_t generation, int first) {
    std::atomic_ref<uint64_t> claims(pool.claims);
    uint64_t word = claims.load(std::memory_order_relaxed);
    for (;;) {
        if ((word >> 32) != generation) return -1;
        const int taken = static_cast<int>(word & 0xffffffff);
        if (taken + 1 >= pool.rootcount) return -1;
        if (claims.compare_exchange_weak(word, word + 1, std::memory_order_relaxed)) {
            return taken < first ? taken : taken + 1;
        }
    }
}

// Root move k searched as firstlevel searches it, at the given depth of the
// root and with the probe's bound.
void searchrootmove(helper* h, int k, int depth, int beta, uint32_t& killer) {
    searchinfo* si = &h->info;
    const move& m = pool.rootorder.moves[k];
    const position child = aftermove(h->root, m);
    const nodecontext node = savecontext(si);
    si->counts = countpieces(child);
    si->ply = node.ply + 1;
    hashmove(m, si->hashkey, si->hashlock);
    recordchild(si, node.ply + 1, m);
    si->plymoves[node.ply + 1] = signature(m, h->root.color);
    int scratch = NOHASHMOVE;
    searchnode(si, child, depth - 4, -beta, &killer, &scratch, 0, 0, 0);
    leavechild(si, node);
}

// Whether the calling thread has stopped the search. Read in the same single
// order as the stores of stophelpers: read after the helper clears its play-now
// flag, a stop it does not see yet raises that flag again afterwards.
bool stopped() { return std::atomic_ref<int32_t>(pool.stop).load(std::memory_order_seq_cst) != 0; }

// How deep a helper searches the calling thread's first move with nothing
// left to claim: at the probe's depth or a ply deeper by the helper's number
// at first, then a ply more each time that search is done, so that no helper
// repeats a search the table already answers.
int firstmovedepth(const helper* h, int depth, int rounds) {
    const int deeper = depth + 4 * ((h->index & 1) + rounds);
    return deeper < 4 * (MAXPLY - 9) ? deeper : 4 * (MAXPLY - 9);
}

// First-move searches in a row the table answers at once before a helper
// waits for the next probe.
constexpr int QUICKANSWERS = 4;

void helpersearch(helper* h) {
    uint32_t killer = 0;
    uint32_t lastgeneration = 0;
    int rounds = 0;  // first-move searches done in this generation
    int quick = 0;   // of them the last ones in a row the table answered at once
    for (;;) {
        if (stopped()) return;
        if (pool.windowhook) pool.windowhook(h->index);
        // Cleared before the probe is read: a probe announced after this
        // raises the flag again, and the search below ends early. The stop
        // is read again after clearing, so that clearing never hides it.
        storeflag(h->interrupt, 0);
        if (stopped()) return;
        const uint64_t probe = loadword(pool.probe);
        const uint32_t generation = static_cast<uint32_t>(probe >> 32);
        if (generation == 0) {
            std::this_thread::yield();  // no probe yet
            continue;
        }
        if (generation != lastgeneration) {
            lastgeneration = generation;
            rounds = 0;
            quick = 0;
        }
        const int depth = static_cast<int>((probe >> 16) & 0xffff);
        const int beta = static_cast<int>(probe & 0xffff) - 0x8000;
        const int first = loadflag(pool.first);
        const int k = claimrootmove(generation, first);
        if (k >= 0) {
            searchrootmove(h, k, depth, beta, killer);
        } else {
            // With every move taken, beside the calling thread on its first
            // move, as deep or deeper and deeper each round, the marks of busy
            // nodes spreading the threads over that move's tree.
            const uint64_t before = h->info.nodes;
            searchrootmove(h, first, firstmovedepth(h, depth, rounds), beta, killer);
            ++rounds;
            quick = h->info.nodes - before < 4 ? quick + 1 : 0;
            if (quick >= QUICKANSWERS) {
                // The table answered that move at once, deeper and deeper
                // (a decided value): nothing is left to do for this probe,
                // so wait for the next one without spinning.
                while (!stopped() && static_cast<uint32_t>(loadword(pool.probe) >> 32) == generation) {
                    std::this_thread::yield();
                }
            }
        }
        std::atomic_ref<uint64_t>(pool.rootsearches).fetch_add(1, std::memory_order_relaxed);
    }
}

void helpermain(void* record) {
    helper* h = static_cast<helper*>(record);
    for (;;) {
        h->go.wait();
        if (h->quit) return;
        helpersearch(h);
        h->done.post();
    }
}

void wakehelpertoend(void* record) {
    helper* h = static_cast<helper*>(record);
    h->quit = true;
    h->go.post();
}

// The helper of that index (1..), started when it is not running yet; null
// when the system gives no thread.
helper* helperat(int index) {
    if (index <= pool.started) return pool.helpers[index - 1];
    helper* h = new (std::nothrow) helper;
    if (h == nullptr) return nullptr;
    h->index = index;
    if (!platform::startthread(h->thread, helpermain, h, HELPERSTACKBYTES)) {
        delete h;
        return nullptr;
    }
    pool.helpers[index - 1] = h;
    pool.started = index;
    return h;
}

}  // namespace

busymarktable busymarks = {};

void sethelperwindowhook(void (*hook)(int index)) { pool.windowhook = hook; }

uint64_t helperrootsearches() { return loadword(pool.rootsearches); }

void setsearchthreads(int threads) {
    pool.threads = threads < 1 ? 1 : threads > MAXSEARCHTHREADS ? MAXSEARCHTHREADS : threads;
}

int searchthreads() { return pool.threads; }

int helpersstarted() { return pool.started; }

bool helpersstopping() { return stopped(); }

const searchinfo* helperrecord(int index) {
    return index >= 1 && index <= pool.started ? &pool.helpers[index - 1]->info : nullptr;
}

uint64_t helpernodes() { return pool.lastnodes; }

uint64_t runninghelpernodes(const searchinfo* si) {
    if (pool.running == 0 || si != pool.caller) return 0;
    uint64_t nodes = 0;
    for (int i = 0; i < pool.running; ++i) nodes += publishednodes(&pool.helpers[i]->info);
    return nodes;
}

void starthelpers(searchinfo* si, const position& root) {
    stophelpers();
    pool.lastnodes = 0;
    if (pool.threads <= 1) return;
    pool.rootcount = orderedmoves(root, pool.rootorder);
    if (pool.rootcount < 1) return;
    pool.caller = si;
    storeflag(pool.stop, 0);
    storeword(pool.probe, 0);
    storeword(pool.claims, 0);
    storeflag(pool.first, 0);
    for (int index = 1; index < pool.threads; ++index) {
        helper* h = helperat(index);
        if (h == nullptr) break;
        h->root = root;
        makehelperinfo(&h->info, *si, h->gamehistory, &h->interrupt);
        h->go.post();
        pool.running = index;
    }
    si->sharing = pool.running > 0 ? 1 : 0;
}

void announceprobe(const searchinfo* si, const movelist& list, int depth, int beta) {
    if (pool.running == 0 || si != pool.caller || si->ply != 0) return;
    int first = 0;
    while (first < pool.rootcount && !(pool.rootorder.moves[first] == list.moves[0])) ++first;
    if (first == pool.rootcount) first = 0;
    const uint64_t generation = (loadword(pool.probe) >> 32) + 1;
    storeflag(pool.first, first);
    storeword(pool.claims, generation << 32);
    storeword(pool.probe, (generation << 32) | (static_cast<uint64_t>(depth & 0xffff) << 16) |
                              static_cast<uint64_t>((beta + 0x8000) & 0xffff));
    for (int i = 0; i < pool.running; ++i) storeflag(pool.helpers[i]->interrupt, 1);
}

uint64_t stophelpers() {
    if (pool.running == 0) return 0;
    storeflag(pool.stop, 1);
    for (int i = 0; i < pool.running; ++i) storeflag(pool.helpers[i]->interrupt, 1);
    uint64_t nodes = 0;
    for (int i = 0; i < pool.running; ++i) {
        pool.helpers[i]->done.wait();
        nodes += pool.helpers[i]->info.nodes;
    }
    pool.running = 0;
    pool.caller->sharing = 0;
    pool.caller = nullptr;
    pool.lastnodes = nodes;
    return nodes;
}

void endhelpers(bool mayjoin) {
    stophelpers();
    for (int i = 0; i < pool.started; ++i) {
        helper* h = pool.helpers[i];
        if (mayjoin) {
            wakehelpertoend(h);
            platform::jointhread(h->thread);
        } else {
            platform::endsleepingthread(h->thread, wakehelpertoend, h);
        }
        delete h;
        pool.helpers[i] = nullptr;
    }
    pool.started = 0;
}

}  // namespace vorn
