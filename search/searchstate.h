// The search's global state, grouped in one record: the game history, the
// position after the engine's last move, the search age, the all-scores
// values, the record getmove searches with and the search's hooks. It lives
// for the life of the loaded library; tests reset it to start from a clean
// engine. The transposition table is search/hashtable's.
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

// The search's calls out of search/, which stands below the interface and
// the book: the host interface installs them (interface/init.h), a test may
// set its own. A null hook is skipped.
struct searchhooks {
    statuslistener listener = nullptr;  // with listenercontext, told of every status text
    void* listenercontext = nullptr;
    bookprobe book = nullptr;
    bookmodequery bookmode = nullptr;
    initialiser initialise = nullptr;
};

struct searchstate {
    gamehistoryentry gamehistory[GAMEHISTORYSIZE];
    gamerecord record;      // the game since the last conversion (search/gamerecord.h)
    position lastposition;  // the piece sets after the engine's previous move
    int searchage;          // advanced by every driver run, modulo 4
    // The all-scores values by root list index, kept across iterations and calls.
    int32_t allscoresvalues[MAXMOVES];
    searchinfo info;        // the record getmove searches with
    bool initialised;       // the table is allocated and the tables are built
    searchhooks hooks;
};

extern searchstate sharedsearch;

// Initialises what the search needs: allocates a table of `entries`
// (halving on failure) and builds the evaluation's tables. Returns the entry
// count obtained, 0 on failure (the engine is then not initialised).
size_t initsearch(size_t entries);

// Forgets everything a game leaves behind: clears the table (keeping its
// size), the game history and record, the last position, the search age, the per-ply
// captures and the all-scores values. The listener and the book stay.
void resetsearch();

// The listener told of every status line the search writes, on the
// search's thread, with its context (null: none). Set it while no search
// runs; statuslistenerset gives the one set and its context.
void setstatuslistener(statuslistener listener, void* context);
statuslistener statuslistenerset(void*& context);

// The status record of the last search the engine's record (info) ran for
// a getmove: false when it left none (a book move, the all-scores search,
// no search at all).
bool lastmoveresult(searchresult& r);

// Releases the table; the engine is no longer initialised.
void freesearch();

}  // namespace vorn
