// Allocation of the transposition table and the store with its replacement
// rule.
#include "search/hashtable.h"

#include <bit>
#include <cstring>

#include "platform/platform.h"
#include "search/historybound.h"
#include "search/searchoptions.h"

namespace vorn {

constinit hashtable transpositiontable;

size_t allocatehashtable(size_t count) {
    freehashtable();
    // The bucket mask reaches a power of two of entries, no more.
    count = count < 4 ? 4 : std::bit_floor(count);
    for (;;) {
        // Zeroed pages straight from the system, which may back them with
        // large pages: that spares the random probes most address misses.
        void* memory = platform::reservememory(count * sizeof(hashentry));
        if (memory) {
            // The pages are touched now, at initialisation, so that the
            // first timed search does not pay for them.
            std::memset(memory, 0, count * sizeof(hashentry));
            transpositiontable.entries = static_cast<hashentry*>(memory);
            transpositiontable.count = count;
            return count;
        }
        if (count == 4) return 0;
        count /= 2;
    }
}

void clearhashtable() {
    if (transpositiontable.entries) {
        std::memset(transpositiontable.entries, 0, transpositiontable.count * sizeof(hashentry));
    }
}

void freehashtable() {
    platform::releasememory(transpositiontable.entries, transpositiontable.count * sizeof(hashentry));
    transpositiontable.entries = nullptr;
    transpositiontable.count = 0;
}

void hashstore(searchinfo* si, const position& p, int value, int beta, int depth, const move& best, int bestindex) {
    const bool lower = value > beta;
    if (lower) {
        si->history.total += static_cast<uint32_t>(depth);
        const uint32_t sig = signature(best, p.color);
        const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
        // A king capture back to its own start square has no signature.
        if ((sig & own) && (sig & ~own)) {
            int32_t& count = si->history.counts[bitindex(sig & own)][bitindex(sig & ~own)];
            count += depth;
            if (searchsetting() == SELECTIVESEARCH) boundhistory(si->history, count);
        }
    }
    if (bestindex < 0 || bestindex > MAXSTOREDINDEX) bestindex = NOHASHMOVE;
    const uint32_t fields = static_cast<uint32_t>(bestindex) | ((static_cast<uint32_t>(value) & 0xfff) << 5) |
                            (sidebit(p.color) << 17) | ((static_cast<uint32_t>(depth) & 0x1ff) << 19) |
                            (lower ? 0u : 1u << 28);
    const uint32_t lock = si->hashlock;
    hashentry* bucket = hashbucket(si->hashkey);
    hashentry slots[4];
    for (int i = 0; i < 4; ++i) {
        slots[i] = loadslot(&bucket[i]);
        if (slots[i].lock == lock || slots[i].lock == 0) {
            // An update keeps the slot's pv mark and age; an empty slot has neither.
            storeslot(&bucket[i], hashentry{lock, fields | (slots[i].data & (HASH_PVBIT | 0xc0000000u))});
            return;
        }
    }
    // Replace the slot least worth keeping: shallow and old entries go first.
    int victim = 0;
    int lowest = 0x7fffffff;
    for (int i = 0; i < 4; ++i) {
        const uint32_t d = slots[i].data;
        const int keep = entrydepth(d) + 480 * (4 - ((si->searchage - entryage(d)) & 3));
        if (keep < lowest) {
            lowest = keep;
            victim = i;
        }
    }
    storeslot(&bucket[victim], hashentry{lock, fields | (static_cast<uint32_t>(si->searchage & 3) << 30)});
}

}  // namespace vorn
