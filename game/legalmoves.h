// The legal moves of a position as a host shows them, and the move played
// between two positions: an engine answers with the position after its
// move, and the host finds which legal move leads there.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

struct legalmove {
    move m{};
    std::string text;       // record notation: "11-15", "22x15", "1x10x19" where start and end are ambiguous
    std::vector<int> path;  // square numbers: the start, then every landing square
    position after{};
    bool irreversible = false;  // a man moved or a piece was captured
};

// The legal moves of p in generation order (the captures when there is one).
std::vector<legalmove> legalmovelist(const position& p);

// The legal move of p that leads to after; false when there is none.
bool findmove(const position& p, const position& after, legalmove& found);
bool findmove(const position& p, const position& after, move& found);

}  // namespace vorn
