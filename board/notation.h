// Move notation: a move named by its start and end squares.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

constexpr int MOVETEXTSIZE = 6;  // "%2i%c%2i" and the terminator

// Writes the 5-character text of the move (start square, '-' or 'x', end
// square; squares below 10 padded with a space). A king capture that ends on
// its own start square has no own mask; it is written with its start square
// twice, the start being the king that jumps all around through the pieces
// it captured.
void movetext(const move& m, const position& p, char* text);

// The squares a capture of p visits, as bits: its start, then each landing
// square jump by jump, taking exactly the move's pieces. False (and an empty
// path) for a move that is not a capture of p.
bool capturepath(const position& p, const move& m, std::vector<int>& path);

// Every way the capture can be taken, each as capturepath gives one: a king
// that goes round a loop of pieces can go either way round, and both ways
// take the same pieces. Empty for a move that is not a capture of p.
std::vector<std::vector<int>> capturepaths(const position& p, const move& m);

// The same text without the padding ("9-14", "22x15"), for the command line.
std::string movestring(const move& m, const position& p);

// Finds the legal move of p written in standard notation: "9-14", "22x15",
// or a multiple capture with its landing squares "1x10x19". A text that
// names a move in full (a step, a single jump, every landing square of a
// longer capture) is that move; a longer capture given by its start and end
// only must be unambiguous up to identical results. Returns false when no
// legal move matches.
bool parsemove(const position& p, const std::string& text, move& out);

}  // namespace vorn
