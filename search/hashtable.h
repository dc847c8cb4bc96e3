// The transposition table: buckets of four 8-byte entries chosen by the
// position's key, each entry confirmed by the lock and the side to move.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "search/searchinfo.h"

namespace vorn {

// One slot. lock 0 marks an empty slot. The packed data word:
//   bits 0..4   index of the best move in the position's generated list
//   bits 5..16  value, 12-bit two's complement
//   bit 17      1 when black is to move in the stored position
//   bit 18      pv mark, set by the principal-variation walk
//   bits 19..27 remaining depth in quarter plies
//   bits 28..29 bound: 0 lower bound (failed high), anything else upper bound
//   bits 30..31 age of the search that wrote the entry
// Several search threads share the table: a slot is read and written whole,
// one 64-bit access, so that no thread ever sees the lock of one position
// with the data of another.
struct alignas(8) hashentry {
    uint32_t lock;
    uint32_t data;
};
static_assert(sizeof(hashentry) == 8);
static_assert(std::atomic_ref<hashentry>::is_always_lock_free);

inline hashentry loadslot(const hashentry* slot) {
    return std::atomic_ref<hashentry>(*const_cast<hashentry*>(slot)).load(std::memory_order_relaxed);
}
inline void storeslot(hashentry* slot, hashentry value) {
    std::atomic_ref<hashentry>(*slot).store(value, std::memory_order_relaxed);
}

constexpr uint32_t HASH_PVBIT = 1u << 18;

inline int entrybest(uint32_t data) { return static_cast<int>(data & 31); }
inline int entryvalue(uint32_t data) { return static_cast<int32_t>(data << 15) >> 20; }  // sign-extends bits 5..16
inline int entryside(uint32_t data) { return static_cast<int>((data >> 17) & 1); }
inline bool entrypv(uint32_t data) { return (data & HASH_PVBIT) != 0; }
inline int entrydepth(uint32_t data) { return static_cast<int>((data >> 19) & 0x1ff); }
inline bool entryupper(uint32_t data) { return ((data >> 28) & 3) != 0; }
inline int entryage(uint32_t data) { return static_cast<int>(data >> 30); }

// The side bit of a position: 1 when black is to move.
inline uint32_t sidebit(int color) { return static_cast<uint32_t>(color >> 1) & 1; }

// The entry count before any setting is applied: 128 MB.
constexpr size_t DEFAULTHASHENTRIES = 16777216;

struct hashtable {
    hashentry* entries = nullptr;
    size_t count = 0;  // a power of two, at least 4
};

// The one transposition table of the engine, shared by every search thread.
extern hashtable transpositiontable;

// Whether a table is allocated: without one the searches neither probe nor
// store.
inline bool hashtableallocated() { return transpositiontable.entries != nullptr; }

// The first slot of the bucket of a key. The count is a multiple of 4, so a
// bucket never crosses the end of the table.
inline hashentry* hashbucket(uint32_t key) {
    return transpositiontable.entries +
           ((static_cast<size_t>(key) & (transpositiontable.count - 1)) & ~static_cast<size_t>(3));
}

// Starts reading a key's bucket into the cache ahead of its probe. Forced
// inline: the compiler sees no effect in a prefetch, and a call of a
// function that does nothing else may be dropped as dead.
[[gnu::always_inline]] inline void prefetchbucket(uint32_t key) { __builtin_prefetch(hashbucket(key)); }

// The probe of the searches: the first slot in the bucket whose lock and side
// match, or null. An empty slot ends the bucket (used slots come first).
// found receives the slot's contents as read, in one access: other threads
// may rewrite the slot at any time, so the caller uses found, never the slot.
inline hashentry* probehash(uint32_t key, uint32_t lock, int color, hashentry& found) {
    hashentry* slot = hashbucket(key);
    const int side = static_cast<int>(sidebit(color));
    for (int i = 0; i < 4; ++i, ++slot) {
        const hashentry e = loadslot(slot);
        if (e.lock == 0) return nullptr;
        if (e.lock == lock && entryside(e.data) == side) {
            found = e;
            return slot;
        }
    }
    return nullptr;
}

// Allocates an all-empty table of at most `count` entries (rounded down to
// a power of two, at least 4), halving the count until the allocation
// succeeds; the old table is released first. Returns the entry count, 0
// when not even the smallest table could be had.
size_t allocatehashtable(size_t count);
void clearhashtable();
void freehashtable();

// Writes a search result for the position whose key and lock are in si: a
// lower bound when value > beta (crediting the history table with the best
// move), else an upper bound. A best index that does not fit the 5-bit
// field is stored as NOHASHMOVE (27), the index that means "no best move";
// like any 27 read back, it gives the hash-move bonus to slot 27 of a list
// longer than 27 moves and to no move of a shorter one.
void hashstore(searchinfo* si, const position& p, int value, int beta, int depth, const move& best, int bestindex);

}  // namespace vorn
