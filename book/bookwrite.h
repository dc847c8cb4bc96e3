// Writing a book file in the layout the loader reads.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

// One position of a book to write: its move index in generation order (at
// most BOOKINDEXMAX), value for the side to move and depth.
struct bookposition {
    position p;
    int moveindex;
    int value;
    int depth;
};

// The slot table of a book: a count N with every position within
// BOOKPROBES slots of its key modulo N (linear probing), and slot 0 holding
// an entry whose lock's lowest byte is the last character of N's text (the
// table begins at that character in the file). Positions are entered in the
// order given; a position given twice keeps its first record.
std::vector<struct bookentry> booktableof(const std::vector<bookposition>& positions);

// The file's bytes for a table: N's text, then the table from the byte of
// the text's last character on.
std::vector<unsigned char> bookfilebytes(const std::vector<struct bookentry>& table);

// Writes the file under a temporary name and renames it; false, with the
// reason, when it cannot be written.
bool writebookfile(const std::string& path, const std::vector<bookposition>& positions, std::string& problem);

}  // namespace vorn
