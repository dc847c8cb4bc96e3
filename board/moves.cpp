// Non-capture move generation and the ordering values of the moves.
//
// The moves are written in groups, one per step direction; within a group the
// destination squares are walked from the lowest bit upward. The order is part
// of the data: the transposition table and the book keep a best move as its
// index in this list.
#include "board/moves.h"

#include "board/captures.h"
#include "search/searchinfo.h"

namespace vorn {

backrankordertables backrankorder = {};

namespace {

constexpr uint32_t EDGE = 0xf181818f;         // rows 0 and 7, columns 0 and 7
constexpr uint32_t CENTREBLOCK = 0x00624600;  // the central block less the long diagonal
constexpr uint32_t LONGCENTRE = 0x00042000;   // squares 15 and 18 on the long diagonal
constexpr uint32_t ROW6 = 0x0f000000;
constexpr uint32_t ROW5 = 0x00f00000;
constexpr uint32_t ROW2 = 0x00000f00;
constexpr uint32_t ROW1 = 0x000000f0;

// A step group: destinations `to`, each reached from to shifted back by the
// step. `shiftup` > 0 means the step goes up by that many bits.
struct writer {
    movelist& list;
    int count;

    // Writes one move per destination bit. kingsmask selects which part of
    // from|to goes into the kings mask (the crowning row for men, all for kings).
    template <int COLOR>
    void group(uint32_t to, int step, uint32_t kingsmask) {
        for (; to; to &= to - 1) {
            const uint32_t t = lowestbit(to);
            const uint32_t f = step > 0 ? t >> step : t << -step;
            const uint32_t both = f | t;
            if (count >= MAXMOVES) return;  // cannot happen: at most 48 non-capture moves exist
            move& m = list.moves[count];
            if constexpr (COLOR == BLACK) {
                m = move{both & ~kingsmask, both & kingsmask, 0, 0};
            } else {
                m = move{0, 0, both & ~kingsmask, both & kingsmask};
            }
            list.values[count] = 0;
            ++count;
        }
    }
};

template <int COLOR>
int writemoves(const position& p, movelist& list) {
    const uint32_t empty = emptysquares(p);
    writer w{list, 0};
    const uint32_t kings = COLOR == BLACK ? p.blackkings : p.whitekings;
    const uint32_t men = COLOR == BLACK ? p.blackmen : p.whitemen;
    if (kings) {
        const uint32_t s = kings;
        w.group<COLOR>(((s & MASK_L3) << 3) & empty, 3, ~0u);
        w.group<COLOR>(((s & MASK_ODD4) << 4) & empty, 4, ~0u);
        w.group<COLOR>(((s & MASK_EVEN4) << 4) & empty, 4, ~0u);
        w.group<COLOR>(((s & MASK_L5) << 5) & empty, 5, ~0u);
        w.group<COLOR>((s >> 5) & empty & MASK_L5, -5, ~0u);
        w.group<COLOR>((s >> 4) & empty & MASK_EVENROWS, -4, ~0u);
        w.group<COLOR>((s >> 4) & empty & MASK_ODD4, -4, ~0u);
        w.group<COLOR>((s >> 3) & empty & MASK_L3, -3, ~0u);
    }
    if (men) {
        const uint32_t s = men;
        if constexpr (COLOR == BLACK) {
            w.group<COLOR>(((s & MASK_L3) << 3) & empty, 3, ROW7);
            w.group<COLOR>(((s & MASK_ODD4) << 4) & empty, 4, 0);
            w.group<COLOR>(((s & MASK_EVEN4) << 4) & empty, 4, ROW7);
            w.group<COLOR>(((s & MASK_L5) << 5) & empty, 5, 0);
        } else {
            w.group<COLOR>((s >> 4) & empty & MASK_EVENROWS, -4, ROW0);
            w.group<COLOR>((s >> 5) & empty & MASK_L5, -5, 0);
            w.group<COLOR>((s >> 3) & empty & MASK_L3, -3, ROW0);
            w.group<COLOR>((s >> 4) & empty & MASK_ODD4, -4, 0);
        }
    }
    return w.count;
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
void ordermoves(const searchinfo* si, const position& p, movelist& list, int count) {
    const uint32_t own = COLOR == BLACK ? blackpieces(p) : whitepieces(p);
    const bool usehistory = si != nullptr && si->historytotal > 100;
    for (int i = 0; i < count; ++i) {
        const move& m = list.moves[i];
        const uint32_t ownmen = COLOR == BLACK ? m.blackmen : m.whitemen;
        const uint32_t ownkings = COLOR == BLACK ? m.blackkings : m.whitekings;
        const uint32_t sig = ownmen | ownkings;
        const uint32_t from = sig & own;
        const uint32_t to = sig & ~own;
        int32_t score = 128;
        if (usehistory) {
            const uint32_t h = static_cast<uint32_t>(si->history[bitindex(from)][bitindex(to)]);
            score += static_cast<int32_t>(h * 300u / si->historytotal);
        }
        if (ownmen) score += mandestination<COLOR>(to) + manorigin<COLOR>(p, m, from);
        if (ownkings) score += kingterms(from, to);
        // The tactical term: a move that hangs a piece, or one that threatens.
        position after = aftermove(p, m);
        if (hascapture(after)) {
            score -= 50;
        } else {
            after.color ^= 3;
            if (hascapture(after)) score += 50;
        }
        list.values[i] += score;
    }
}

template <int COLOR>
constexpr int countof(const position& p) {
    const uint32_t empty = emptysquares(p);
    const uint32_t s = COLOR == BLACK ? p.blackkings : p.whitekings;
    const uint32_t men = COLOR == BLACK ? p.blackmen : p.whitemen;
    const uint32_t up = s | (COLOR == BLACK ? men : 0u);
    const uint32_t down = s | (COLOR == WHITE ? men : 0u);
    // Kings and men of one direction group share the shift, and a shift maps
    // distinct sources to distinct destinations, so one count serves both.
    return popcount(((up & MASK_L3) << 3) & empty) + popcount(((up & MASK_ODD4) << 4) & empty) +
           popcount(((up & MASK_EVEN4) << 4) & empty) + popcount(((up & MASK_L5) << 5) & empty) +
           popcount((down >> 5) & empty & MASK_L5) + popcount((down >> 4) & empty & MASK_EVENROWS) +
           popcount((down >> 4) & empty & MASK_ODD4) + popcount((down >> 3) & empty & MASK_L3);
}

}  // namespace

int generatemoves(const searchinfo* si, const position& p, movelist& list, int hashindex, uint32_t killer) {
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
        ordermoves<BLACK>(si, p, list, count);
    } else {
        ordermoves<WHITE>(si, p, list, count);
    }
    return count;
}

int generatemovesunordered(const position& p, movelist& list) {
    return p.color == BLACK ? writemoves<BLACK>(p, list) : writemoves<WHITE>(p, list);
}

int countmoves(const position& p) { return p.color == BLACK ? countof<BLACK>(p) : countof<WHITE>(p); }

}  // namespace vorn
