// Non-capture move generation and the ordering values of the moves.
//
// The moves are written in groups, one per step direction; within a group the
// destination squares are walked from the lowest bit upward. The order is part
// of the data: the transposition table and the book keep a best move as its
// index in this list.
#include "board/moves.h"

#include "board/captures.h"
#include "board/exactdivision.h"
#include "board/movewalk.h"

namespace vorn {

namespace {

constexpr uint32_t EDGE = 0xf181818f;         // rows 0 and 7, columns 0 and 7
constexpr uint32_t CENTREBLOCK = 0x00624600;  // the central block less the long diagonal
constexpr uint32_t LONGCENTRE = 0x00042000;   // squares 15 and 18 on the long diagonal
constexpr uint32_t ROW6 = 0x0f000000;
constexpr uint32_t ROW5 = 0x00f00000;
constexpr uint32_t ROW2 = 0x00000f00;
constexpr uint32_t ROW1 = 0x000000f0;

// Every non-capture move of the side, in generation order, with value 0.
template <int COLOR>
int writemoves(const position& p, movelist& list) {
    int count = 0;
    walkmoves<COLOR>(p, [&](const move& m) {
        // At most 48 non-capture moves exist (twelve kings with four steps
        // each), far below the list's capacity; the guard only keeps the
        // list from being overrun by an impossible position.
        if (count >= MAXMOVES) return;
        list.moves[count] = m;
        list.values[count] = 0;
        ++count;
    });
    return count;
}

// The first destination term of a man move that applies.
template <int COLOR>
int32_t mandestination(uint32_t to) {
    int32_t score = 0;
    if constexpr (COLOR == BLACK) {
        if (to & ROW7) return 30;
        if (to & CENTREBLOCK) score += 2;
        if (to & ROW6) {
            score += 15;
        } else if (to & ROW5) {
            score += 3;
        } else if (to & LONGCENTRE) {
            score += 4;
        }
    } else {
        if (to & ROW2) {
            score += 3;
        } else if (to & ROW1) {
            score += 15;
        } else if (to & ROW0) {
            score += 30;
        }
        if (to & CENTREBLOCK) {
            score += 2;
        } else if (to & LONGCENTRE) {
            score += 4;
        }
    }
    return score;
}

// The origin term of a man move: leaving the centre costs, leaving the back
// rank costs what the formation loses.
template <int COLOR>
int32_t manorigin(const position& p, const move& m, uint32_t from) {
    if (from & CENTREBLOCK) return -2;
    if constexpr (COLOR == BLACK) {
        if (from & 0x000000ffu) {
            const uint32_t before = p.blackmen & 0xff;
            const uint32_t after = (p.blackmen ^ m.blackmen) & 0xff;
            return backrankorder.black[after] - backrankorder.black[before];
        }
    } else {
        if (from & 0xff000000u) {
            const uint32_t before = p.whitemen >> 24;
            const uint32_t after = (p.whitemen ^ m.whitemen) >> 24;
            return backrankorder.white[after] - backrankorder.white[before];
        }
    }
    if (from & LONGCENTRE) return -4;
    return 0;
}

int32_t kingterms(uint32_t from, uint32_t to) {
    int32_t score = 0;
    if (to & EDGE) {
        score -= 10;
    } else if (to & CENTREBLOCK) {
        score += 5;
    } else if (to & LONGCENTRE) {
        score += 8;
    }
    if (from & EDGE) {
        score += 10;
    } else if (from & CENTREBLOCK) {
        score -= 5;
    } else if (from & LONGCENTRE) {
        score -= 8;
    }
    return score;
}

template <int COLOR>
void ordermoves(const historytable* history, const position& p, movelist& list, int count) {
    const uint32_t own = COLOR == BLACK ? blackpieces(p) : whitepieces(p);
    const bool usehistory = history != nullptr && history->total > 100;
    const exactdivision bytotal(usehistory ? history->total : 1);
    for (int i = 0; i < count; ++i) {
        const move& m = list.moves[i];
        const uint32_t ownmen = COLOR == BLACK ? m.blackmen : m.whitemen;
        const uint32_t ownkings = COLOR == BLACK ? m.blackkings : m.whitekings;
        const uint32_t sig = ownmen | ownkings;
        const uint32_t from = sig & own;
        const uint32_t to = sig & ~own;
        int32_t score = 128;
        if (usehistory) {
            const uint32_t h = static_cast<uint32_t>(history->counts[bitindex(from)][bitindex(to)]);
            score += static_cast<int32_t>(bytotal.quotient(h * 300u));
        }
        if (ownmen) score += mandestination<COLOR>(to) + manorigin<COLOR>(p, m, from);
        if (ownkings) score += kingterms(from, to);
        // The tactical term: a move that hangs a piece, or one that threatens.
        const position after = aftermove(p, m);
        if (hascapturefor<COLOR ^ 3>(after)) {
            score -= 50;
        } else if (hascapturefor<COLOR>(after)) {
            score += 50;
        }
        list.values[i] += score;
    }
}

}  // namespace

int generatemoves(const historytable* history, const position& p, movelist& list, int hashindex, uint32_t killer) {
    const bool black = p.color == BLACK;
    const int count = black ? writemoves<BLACK>(p, list) : writemoves<WHITE>(p, list);
    // Only the first count slots are ever read, so a bonus for a slot beyond
    // the list has no effect and is not written.
    if (hashindex >= 0 && hashindex < count) list.values[hashindex] += HASHMOVEBONUS;
    if (count <= 1) return count;
    if (killer) {
        for (int i = 0; i < count; ++i) {
            if (signature(list.moves[i], p.color) == killer) {
                list.values[i] += KILLERBONUS;
                break;
            }
        }
    }
    if (black) {
        ordermoves<BLACK>(history, p, list, count);
    } else {
        ordermoves<WHITE>(history, p, list, count);
    }
    return count;
}

int generatemovesunordered(const position& p, movelist& list) {
    return p.color == BLACK ? writemoves<BLACK>(p, list) : writemoves<WHITE>(p, list);
}

int legalmoves(const position& p, movelist& list) {
    const int captures = generatecaptures(p, list, NOHASHMOVE);
    return captures != 0 ? captures : generatemovesunordered(p, list);
}

int countmoves(const position& p) { return p.color == BLACK ? countmovesfor<BLACK>(p) : countmovesfor<WHITE>(p); }

}  // namespace vorn
