// The game since the last conversion, inferred from the boards the engine
// is given.
#include "search/gamerecord.h"

#include <bit>
#include <cstring>

#include "board/hashkeys.h"
#include "board/moves.h"

namespace vorn {
namespace {

int pieces(const position& p) {
    return std::popcount(p.blackmen | p.blackkings) + std::popcount(p.whitemen | p.whitekings);
}

// When the arrays are full the oldest position drops out, so the newest 128 stay in order;
// quietplies is not reduced and can then exceed length.
void append(gamerecord& r, const position& p) {
    if (r.length == GAMERECORDSIZE) {
        std::memmove(&r.keys[0], &r.keys[1], (GAMERECORDSIZE - 1) * sizeof r.keys[0]);
        std::memmove(&r.locks[0], &r.locks[1], (GAMERECORDSIZE - 1) * sizeof r.locks[0]);
        --r.length;
    }
    hashposition(p, r.keys[r.length], r.locks[r.length]);
    ++r.length;
    ++r.quietplies;
    r.last = p;
}

// Whether a legal move of `from` leads to `to`.
bool follows(const position& from, const position& to) {
    movelist list;
    const int n = legalmoves(from, list);
    for (int i = 0; i < n; ++i) {
        // The equality covers the side to move, so the same board with the other side to move does
        // not follow.
        if (aftermove(from, list.moves[i]) == to) return true;
    }
    return false;
}

void step(gamerecord& r, const position& p) {
    if (convertingstep(r.last, p)) {
        startgamerecord(r, p);
    } else {
        append(r, p);
    }
}

}  // namespace

void resetgamerecord(gamerecord& r) { r = gamerecord{}; }

void startgamerecord(gamerecord& r, const position& p) {
    // The record is wiped before p is read, so p must not refer to r.last.
    r = gamerecord{};
    hashposition(p, r.keys[0], r.locks[0]);
    r.length = 1;
    r.last = p;
}

bool convertingstep(const position& before, const position& after) {
    // The men boards reveal a man's move, crowning or loss; the piece total adds the case of a
    // king taking a king, where both men boards stay equal but the total falls, say from 5 to 4.
    return before.blackmen != after.blackmen || before.whitemen != after.whitemen || pieces(before) != pieces(after);
}

void followposition(gamerecord& r, const position& p, bool newgame) {
    // Tested before the comparison with r.last, so a new game from the same position still
    // restarts the count.
    if (newgame || r.length == 0) {
        startgamerecord(r, p);
    } else if (p == r.last) {
        return;
    } else if (follows(r.last, p)) {
        step(r, p);
    } else {
        startgamerecord(r, p);
    }
}

// Unlike followposition, this does not check that a legal move leads from r.last to p; the caller
// must ensure it.
void recordmove(gamerecord& r, const position& p) {
    if (r.length == 0) {
        startgamerecord(r, p);
    } else if (!(p == r.last)) {  // no move was played when the game is over
        step(r, p);
    }
}

bool gamerecordendsat(const gamerecord& r, uint32_t key, uint32_t lock) {
    return r.length > 0 && r.keys[r.length - 1] == key && r.locks[r.length - 1] == lock;
}

}  // namespace vorn
