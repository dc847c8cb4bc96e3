// The best moves of a position, each with its value and line: every
// successor analysed in turn (a ply less deep, or for its share of the
// time), best first.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "interface/analyze.h"
#include "search/searchresult.h"

namespace vorn {

struct analysedmove {
    std::string move;      // in standard notation
    int value = 0;         // for the side to move of the position
    std::string status;    // the successor's last status line
    searchresult result;   // the successor's status record: its line starts after the move
    std::string line;      // that line as the status line writes it ("11-15 23-19 ")
    std::vector<std::string> moves;  // that line, a move each
};

// Every legal move of p analysed as analyze would (mode, maxdepth and
// seconds as analyzebody takes them), best first; empty without a move.
std::vector<analysedmove> analysemoves(const position& p, int mode, int maxdepth, double seconds);

// The same under the request's limits (the depth and the seconds are the
// position's: each successor gets a ply less or its share). When its flag
// is raised the successor being analysed keeps what it found so far and the
// rest are left out; interrupted then tells so.
std::vector<analysedmove> analysemoves(const position& p, const analysisrequest& request, bool& interrupted);

}  // namespace vorn
