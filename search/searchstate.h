// The search's global state, grouped in one record: the transposition table,
// the game history, the position after the engine's last move, the search
// age, the per-ply capture counts and the all-scores values. It lives for the
// life of the loaded library; tests reset it to start from a clean engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "search/hashtable.h"
#include "search/searchinfo.h"

namespace vorn {

// Told every time the search rewrites the status text (for a console host).
using statuslistener = void (*)(const char* text, void* context);

// The opening book's answer for the root: whether the position is known and,
// if so, the index of the chosen move in the generated list, its value and
// depth. It writes its own message into the status text. Null until a book
// is loaded.
using bookprobe = bool (*)(const position& p, int& value, int& depth, int& moveindex, char* statustext, std::FILE* log);
// The book mode (the setting Use Book): the driver asks the book only when
// it is not 0.
using bookmodequery = int (*)();

// Brings the whole engine up (instance, log, databases, book, table,
// evaluation tables), writing progress into the text of size bytes; true
// when the engine can search. The driver runs it when it is called before
// the engine is initialised. Installed by the host interface.
using initialiser = bool (*)(char* progress, size_t size);

struct searchstate {
    hashtable table;
    gamehistoryentry gamehistory[GAMEHISTORYSIZE];
    position lastposition;  // the piece sets after the engine's previous move
    int searchage;          // advanced by every driver run, modulo 4
    // The all-scores values by root list index, kept across iterations and calls.
    int32_t allscoresvalues[MAXMOVES];
    searchinfo info;        // the record getmove searches with
    bool initialised;       // the table is allocated and the tables are built
    statuslistener listener;
    void* listenercontext;
    bookprobe book;
    initialiser initialise;
    bookmodequery bookmode;
};

extern searchstate engine;

// Initialises what the search needs: allocates a table of `entries`
// (halving on failure) and builds the evaluation's tables. Returns the entry
// count obtained, 0 on failure (the engine is then not initialised).
size_t initsearch(size_t entries);

// Forgets everything a game leaves behind: clears the table (keeping its
// size), the game history, the last position, the search age, the per-ply
// captures and the all-scores values. The listener and the book stay.
void resetsearch();

// Releases the table; the engine is no longer initialised.
void freesearch();

// The first slot of the bucket of a key. The count is a multiple of 4, so a
// bucket never crosses the end of the table.
inline hashentry* hashbucket(uint32_t key) {
    return engine.table.entries + ((static_cast<size_t>(key) & (engine.table.count - 1)) & ~static_cast<size_t>(3));
}

// Starts reading a key's bucket into the cache ahead of its probe.
inline void prefetchbucket(uint32_t key) { __builtin_prefetch(hashbucket(key)); }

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

}  // namespace vorn
