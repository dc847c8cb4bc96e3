// Opening lists: one opening a line, its moves from the starting position.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

// An opening of a list: its line and its moves from the starting position.
struct opening {
    std::string text;
    std::vector<move> moves;
};

// Reads one line of an opening list: its moves in standard notation
// separated by blanks, from the starting position. False, with a message
// naming the move and the position, for a move that is not legal. A line of
// only blanks reads as an opening without moves.
bool readopening(const std::string& line, opening& o, std::string& error);

// Whether a line of a list is left out: an empty line or a comment, starting
// with '#'.
bool skippedline(const std::string& line);

// Reads an opening list: one opening a line; empty lines and lines starting
// with '#' are skipped, and so are lines without moves. False, with a
// message naming the line and the move, for a move that is not legal, or
// when the list holds no opening.
bool readopeninglist(std::istream& in, std::vector<opening>& openings, std::string& error);

// Reads the opening list in a file; false, with a message that names the
// file, when it cannot be read or readopeninglist refuses it.
bool readopeningfile(const std::string& file, std::vector<opening>& openings, std::string& error);

}  // namespace vorn
