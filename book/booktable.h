// The opening book in memory: the hashtable read from engines/book.bin, its
// slot count and the number of used slots. Loaded whole at initialisation;
// lookups then work in memory only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/bookentry.h"

namespace vorn {

// Where the book is looked for below a folder (the working directory first,
// then the folder of the loaded library or program).
inline constexpr char BOOKFILE[] = "engines/book.bin";
// Where an installed engine keeps its book: in <prefix>/share/vorn.
inline constexpr char INSTALLEDBOOKFILE[] = "book.bin";

struct bookstate {
    std::vector<bookentry> entries;  // empty when no book is loaded
    uint32_t count = 0;              // N, the slot count (never 0 with a book loaded)
    int used = 0;                    // slots whose lock is not 0
    std::string path;                // the file the book came from
    // The random choice of modes 1 and 2 is seeded with the time, unless a
    // test fixes the seed.
    bool fixedseed = false;
    uint32_t seed = 0;
};

extern bookstate book;

// Forgets the loaded book (and a fixed seed).
void resetbook();

// Takes the slots of a parsed book file (parsebook) as the loaded book, in
// place of any book loaded before; path names the file they came from.
void installbook(std::vector<bookentry>&& entries, const std::string& path);

inline bool bookloaded() { return !book.entries.empty(); }

// Receives the loader's log lines (each a text of its own).
using booklogwriter = void (*)(const char* text);

// Reads a book file's bytes into a table: the count's text (read as "%i"
// reads a number: white space, a sign, decimal, octal after 0 or hex after
// 0x), then count slots of 8 bytes starting one byte before the end of that
// text. False, with the reason, for no count, a count of 0 or less, or a
// file that holds fewer bytes than the count announces.
bool parsebook(const std::vector<unsigned char>& bytes, std::vector<bookentry>& entries, std::string& problem);

// Loads the book from the first of the files that can be opened. Logs what
// it found and why a file was refused; a refused or missing file leaves no
// book. Returns whether a book is loaded.
bool loadbookfile(const std::vector<std::string>& paths, booklogwriter log);

// The loaded book's used slots (0 with no book).
int bookentries();

}  // namespace vorn
