// Initialisation and teardown of the engine, and the table size command.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

constexpr int INSTANCECOUNT = 100;
inline constexpr char INSTANCENAME[] = "Vorn";

// Transposition-table sizes: 131072 entries of 8 bytes per MB. Sizes are
// computed in 64 bits; the host's MB are clamped to HASHSIZEMIN..HASHSIZEMAX
// (the largest keeps the entry count within 31 bits, so that a 32-bit key
// can address every bucket). The table's allocator halves the entries while
// the allocation fails; fewer than MINTABLEENTRIES count as no table.
constexpr uint64_t TABLEENTRIESPERMB = 131072;
constexpr int32_t HASHSIZEMIN = 1;
constexpr int32_t HASHSIZEMAX = 16384;
constexpr uint64_t MINTABLEENTRIES = 1024;
constexpr uint64_t tablebytes(uint64_t entries) { return (entries + 4) * 8 + 64; }
// The bucket of a position is its key masked with the entry count less one,
// so only a power of two of entries is reached whole; and the table takes at
// most this share of the physical memory, so that a failed allocation, not
// the system running out of memory while the pages are written, limits it.
constexpr uint64_t TABLEMEMORYSHARE = 2;

// The steps of the start-up and teardown that belong to other parts of the
// engine. A hook left empty is skipped: no log, no databases,
// no book, no table.
struct interfacehooks {
    // The log file of this instance, named with the instance suffix: opened truncating at the start of initvorn, written one line
    // at a time (each text on a new line, flushed), closed at the end.
    void (*setlogsuffix)(const char* suffix) = nullptr;  // called once, when the instance is chosen
    bool (*openlog)(bool truncate) = nullptr;
    void (*logwrite)(const char* text) = nullptr;
    void (*closelog)() = nullptr;

    // Endgame databases: reads the index files below the folder and sets up
    // a cache of cachemb MB, writing progress into the text; returns the
    // largest number of pieces covered (0 for none), which the databases
    // keep as their maxpieces (dbfree and dbleave set it back to 0). dbfree
    // releases the cache memory and closes the files; it is called only
    // when dbinit ran since the last dbfree.
    int (*dbinit)(int32_t cachemb, const char* folder, char* progress, size_t size) = nullptr;
    void (*dbfree)() = nullptr;
    // At the end of the process, instead of dbfree: forgets the databases
    // without taking their lock, leaving memory and files to the system.
    void (*dbleave)() = nullptr;
    int (*dbcachemb)() = nullptr;             // size of the cache actually allocated, in MB
    const char* (*dbdetails)() = nullptr;     // the database details of the about text

    // Opening book: loads (again) from the book file; none when it is missing.
    void (*bookload)() = nullptr;
    int (*bookentries)() = nullptr;           // used entries of the loaded book

    // Transposition table: releases any table held and allocates a
    // zero-filled one of tablebytes(entries) bytes, or of fewer entries,
    // halving them while the memory is not there. Returns the entries
    // obtained, 0 when not even MINTABLEENTRIES could be had (the old table
    // is gone in any case).
    uint64_t (*allocatetable)(uint64_t entries) = nullptr;
    // The machine's physical memory in bytes (0: unknown); the table is kept
    // to at most 1 / TABLEMEMORYSHARE of it.
    uint64_t (*physicalmemory)() = nullptr;
};

// The hooks the engine runs with: the library starts with connectedhooks().
extern interfacehooks hooks;

// The engine's own parts behind the hooks: the log of this instance, the
// endgame databases, the opening book (engines/book.bin below the working
// directory, else beside the loaded library or program), the search's
// transposition table. The hash keys are constant tables read in place;
// there is nothing to install.
interfacehooks connectedhooks();

// Brings the engine to a state in which it can search: the stored settings
// (loaded once, before anything reads them), instance number (taken
// once per process), log, databases, book, transposition table, hash keys and
// evaluation tables. Progress texts go into progress (at most size bytes).
// A repeated call releases the databases before loading them again and keeps
// the instance number. Returns 1, or 0 when not even the smallest table can
// be allocated (the progress text then says so and the engine stays
// uninitialised).
int initvorn(char* progress, size_t size);

// Releases the database memory and closes the database files; each is
// released once, however often this runs. The engine counts as
// uninitialised afterwards, so the next search initialises it again.
int freememory();

// The one way the calls of a host come to an engine that can search: runs
// initvorn when the engine is not initialised (never yet, or since "exit"),
// or in any case when again is set (the first getmove). True when the
// engine can search.
bool initialiseondemand(char* progress, size_t size, bool again = false);

// The one place that installs the search's hooks into the interface
// (searchhooks, search/searchstate.h): the initialiser, initialiseondemand,
// always; the opening book's probe and mode (the Use Book setting) when a
// book is loaded, none otherwise. Runs when the library is loaded, without a
// book; the book's loader installs the book's hooks through it. The status
// listener is the console host's own.
void installsearchhooks(bool withbook);

// The teardown of the library's unload: the helper threads, the databases as
// for "exit", the transposition table and the instance number. At the end of
// the process all of them are left to the system: another thread may still be
// using them. Without mayjointhreads (a Windows library's detach) the helper
// threads are not waited for.
void unloadengine(bool mayjointhreads);

// The entries of a table of that many MB: the largest power of two within
// them and within the memory share (bounded says whether the share applied,
// of memory bytes).
struct tablesize {
    uint64_t entries = 0;
    bool bounded = false;
    uint64_t memory = 0;
};
tablesize tablesizefor(int32_t megabytes);
inline uint64_t tableentriesfor(int32_t megabytes) { return tablesizefor(megabytes).entries; }

// "set hashsize": clamps the MB to HASHSIZEMIN..HASHSIZEMAX, stores them in
// the Hashsize setting, rebuilds the table with the largest power of two of
// entries within them and within the memory share (the allocator halves the
// entries while the allocation fails) and names the size obtained, and the bound of the
// memory when it applied, in the reply. The setting is
// not written to the store here. Returns 1, or 0 when no table at all could
// be allocated.
int sethashsize(int64_t megabytes, char* reply, size_t size);

}  // namespace vorn
