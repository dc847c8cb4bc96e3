// The legal moves of a position as a host shows them.
#include "game/legalmoves.h"

#include "board/moves.h"
#include "board/notation.h"
#include "game/record.h"
#include "game/rules.h"

namespace vorn {
namespace {

// Start and end of a move that is not a capture, as square numbers.
std::vector<int> steppath(const position& p, const move& m) {
    // The mask holds the squares the move touches: the one with a piece of the mover is the start,
    // the other the end.
    const uint32_t mask = signature(m, p.color);
    const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
    std::vector<int> path;
    if (mask & own) path.push_back(squarenumber(bitindex(mask & own)));
    if (mask & ~own) path.push_back(squarenumber(bitindex(mask & ~own)));
    return path;
}

std::vector<int> movepath(const position& p, const move& m) {
    if (!iscapture(m, p.color)) return steppath(p, m);
    std::vector<int> bits;
    // Gives a single path, even where a capture could go round a loop either way.
    capturepath(p, m, bits);
    std::vector<int> path;
    for (int b : bits) path.push_back(squarenumber(b));
    return path;
}

}  // namespace

std::vector<legalmove> legalmovelist(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<legalmove> moves;
    moves.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        legalmove l;
        l.m = list.moves[i];
        l.path = movepath(p, l.m);
        l.text = recordtext(p, l.m);
        l.after = aftermove(p, l.m);
        // Path, text, resulting position and this flag are all worked out from p, the position
        // before the move.
        l.irreversible = irreversiblemove(p, l.m);
        moves.push_back(std::move(l));
    }
    return moves;
}

// Compares resulting positions, so the side to move in after should already be switched, as
// askmove does. The first match is taken, and found stays untouched when there is none.
bool findmove(const position& p, const position& after, legalmove& found) {
    for (legalmove& l : legalmovelist(p)) {
        if (l.after == after) {
            found = std::move(l);
            return true;
        }
    }
    return false;
}

// The same search without building paths and texts, for callers that need just the move.
bool findmove(const position& p, const position& after, move& found) {
    movelist list;
    const int n = legalmoves(p, list);
    for (int i = 0; i < n; ++i) {
        if (aftermove(p, list.moves[i]) == after) {
            found = list.moves[i];
            return true;
        }
    }
    return false;
}

}  // namespace vorn
