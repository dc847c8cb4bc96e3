// Capture generation and the capture test.
//
// A jump is one of eight kinds, described by the row parity of the jumper,
// the square jumped over and the landing square as offsets from the jumper's
// bit. Black men use the four up kinds, white men the four down kinds, kings
// all eight.
#include "board/captures.h"

#include "board/moves.h"

namespace vorn {
namespace {

struct jumpkind {
    uint32_t jumpers;  // squares a jumper of this kind may stand on
    int over;          // offset of the jumped square (negative: downward)
    int land;          // offset of the landing square
};

constexpr jumpkind UPLEFTODD{0x00e0e0e0, 4, 7};
constexpr jumpkind UPLEFTEVEN{0x000e0e0e, 3, 7};
constexpr jumpkind UPRIGHTODD{0x00707070, 5, 9};
constexpr jumpkind UPRIGHTEVEN{0x00070707, 4, 9};
constexpr jumpkind DOWNLEFTEVEN{0x0e0e0e00, -5, -9};
constexpr jumpkind DOWNLEFTODD{0xe0e0e000, -4, -9};
constexpr jumpkind DOWNRIGHTEVEN{0x07070700, -4, -7};
constexpr jumpkind DOWNRIGHTODD{0x70707000, -3, -7};

constexpr uint32_t shift(uint32_t x, int offset) { return offset > 0 ? x << offset : x >> -offset; }

// The landing squares of all first jumps of one kind.
[[gnu::always_inline]] constexpr uint32_t landings(const jumpkind& k, uint32_t jumpers, uint32_t opponents, uint32_t empty) {
    return shift(shift(jumpers & k.jumpers, k.over) & opponents, k.land - k.over) & empty;
}

// The continuation directions of a jumper by the parity of its row: index 0
// for even rows, 1 for odd rows.
constexpr jumpkind UPLEFT[2] = {UPLEFTEVEN, UPLEFTODD};
constexpr jumpkind UPRIGHT[2] = {UPRIGHTEVEN, UPRIGHTODD};
constexpr jumpkind DOWNLEFT[2] = {DOWNLEFTEVEN, DOWNLEFTODD};
constexpr jumpkind DOWNRIGHT[2] = {DOWNRIGHTEVEN, DOWNRIGHTODD};

// The kinds of first jumps in generation order: men use their side's four
// forward kinds, kings all eight.
constexpr jumpkind BLACKMANKINDS[4] = {UPLEFTODD, UPLEFTEVEN, UPRIGHTODD, UPRIGHTEVEN};
constexpr jumpkind WHITEMANKINDS[4] = {DOWNLEFTEVEN, DOWNLEFTODD, DOWNRIGHTEVEN, DOWNRIGHTODD};
constexpr jumpkind KINGKINDS[8] = {UPLEFTEVEN,   UPLEFTODD,   UPRIGHTEVEN,   UPRIGHTODD,
                                   DOWNLEFTEVEN, DOWNLEFTODD, DOWNRIGHTEVEN, DOWNRIGHTODD};

template <int COLOR>
constexpr const jumpkind (&mankinds())[4] {
    return COLOR == BLACK ? BLACKMANKINDS : WHITEMANKINDS;
}

// One capture sequence in progress. The position is the scratch position in
// the middle of the sequence: the jumper stands on its current square and the
// pieces taken so far are gone, so no piece can be jumped twice.
struct sequence {
    uint32_t ownmen, ownkings;  // mover's masks of the move so far
    uint32_t oppmen, oppkings;  // captured pieces so far
    uint32_t opponents;         // opponent pieces still on the board
    uint32_t oppkingset;        // opponent kings still on the board
    uint32_t empty;             // empty squares of the scratch position
};

// Collects finished sequences: either writes them into a list or only counts.
struct capturelist {
    movelist* list;
    int count;
};

template <int COLOR, bool KING>
void storecapture(capturelist& out, const sequence& s, uint32_t at) {
    if (out.list == nullptr) {
        ++out.count;
        return;
    }
    if (out.count >= MAXMOVES) {
        // Unreachable in a legal game: the list is larger than any position's
        // number of capture sequences. Refuse rather than write past it.
        return;
    }
    move& m = out.list->moves[out.count];
    int32_t value = 10 * popcount(s.oppmen) + 13 * popcount(s.oppkings);
    if constexpr (COLOR == BLACK) {
        m = move{s.ownmen, s.ownkings, s.oppmen, s.oppkings};
    } else {
        m = move{s.oppmen, s.oppkings, s.ownmen, s.ownkings};
    }
    if constexpr (KING) {
        if (at & CENTRE) value += 2;
    } else {
        if (at & CENTRE) value += 1;
        if (s.ownkings) value += 3;  // crowned on the way
    }
    out.list->values[out.count] = value;
    ++out.count;
}

// Tries one jump from square `at` and continues the sequence if it exists.
template <int COLOR, bool KING>
bool tryjump(capturelist& out, const sequence& s, uint32_t at, const jumpkind& k);

// Continues a sequence from the square the jumper stands on; stores it when
// no jump is left.
template <int COLOR, bool KING>
void continuecapture(capturelist& out, const sequence& s, uint32_t at) {
    const int parity = (bitindex(at) >> 2) & 1;
    bool jumped = false;
    if constexpr (KING) {
        jumped |= tryjump<COLOR, KING>(out, s, at, UPLEFT[parity]);
        jumped |= tryjump<COLOR, KING>(out, s, at, UPRIGHT[parity]);
        jumped |= tryjump<COLOR, KING>(out, s, at, DOWNLEFT[parity]);
        jumped |= tryjump<COLOR, KING>(out, s, at, DOWNRIGHT[parity]);
    } else if constexpr (COLOR == BLACK) {
        jumped |= tryjump<COLOR, KING>(out, s, at, UPLEFT[parity]);
        jumped |= tryjump<COLOR, KING>(out, s, at, UPRIGHT[parity]);
    } else {
        jumped |= tryjump<COLOR, KING>(out, s, at, DOWNLEFT[parity]);
        jumped |= tryjump<COLOR, KING>(out, s, at, DOWNRIGHT[parity]);
    }
    if (!jumped) storecapture<COLOR, KING>(out, s, at);
}

template <int COLOR, bool KING>
bool tryjump(capturelist& out, const sequence& s, uint32_t at, const jumpkind& k) {
    if ((at & k.jumpers) == 0) return false;
    const uint32_t over = shift(at, k.over);
    const uint32_t land = shift(at, k.land);
    if ((over & s.opponents) == 0 || (land & s.empty) == 0) return false;
    sequence next = s;
    next.opponents ^= over;
    next.empty ^= over | at | land;
    if (over & s.oppkingset) {
        next.oppkings ^= over;
        next.oppkingset ^= over;
    } else {
        next.oppmen ^= over;
    }
    if constexpr (KING) {
        next.ownkings ^= at | land;
        continuecapture<COLOR, KING>(out, next, land);
    } else {
        constexpr uint32_t crownrow = COLOR == BLACK ? ROW7 : ROW0;
        if (land & crownrow) {
            // Crowning ends the move.
            next.ownmen ^= at;
            next.ownkings ^= land;
            storecapture<COLOR, KING>(out, next, land);
        } else {
            next.ownmen ^= at | land;
            continuecapture<COLOR, KING>(out, next, land);
        }
    }
    return true;
}

// All sequences that start with a jump of kind k, walking the landing squares
// from the lowest bit upward.
template <int COLOR, bool KING>
[[gnu::always_inline]] inline void capturesofkind(capturelist& out, const jumpkind& k, uint32_t jumpers, uint32_t opponents,
                    uint32_t oppkings, uint32_t empty) {
    for (uint32_t lands = landings(k, jumpers, opponents, empty); lands; lands &= lands - 1) {
        const uint32_t land = lowestbit(lands);
        const uint32_t at = shift(land, -k.land);
        sequence s{0, 0, 0, 0, opponents, oppkings, empty};
        tryjump<COLOR, KING>(out, s, at, k);
    }
}

template <int COLOR>
void allcaptures(capturelist& out, const position& p) {
    const uint32_t ownmen = COLOR == BLACK ? p.blackmen : p.whitemen;
    const uint32_t ownkings = COLOR == BLACK ? p.blackkings : p.whitekings;
    const uint32_t oppkings = COLOR == BLACK ? p.whitekings : p.blackkings;
    const uint32_t opponents = COLOR == BLACK ? whitepieces(p) : blackpieces(p);
    const uint32_t empty = emptysquares(p);
    if (ownmen) {
#pragma GCC unroll 4
        for (const jumpkind& k : mankinds<COLOR>()) capturesofkind<COLOR, false>(out, k, ownmen, opponents, oppkings, empty);
    }
    if (ownkings) {
#pragma GCC unroll 8
        for (const jumpkind& k : KINGKINDS) capturesofkind<COLOR, true>(out, k, ownkings, opponents, oppkings, empty);
    }
}

// Counting only: the number of sequences that go on from `at`, tracking just
// the opponent pieces left and the empty squares.
template <int COLOR, bool KING>
int countfrom(uint32_t at, uint32_t opponents, uint32_t empty);

template <int COLOR, bool KING>
[[gnu::always_inline]] inline int countjump(uint32_t at, uint32_t opponents, uint32_t empty, const jumpkind& k) {
    if ((at & k.jumpers) == 0) return 0;
    const uint32_t over = shift(at, k.over);
    const uint32_t land = shift(at, k.land);
    if ((over & opponents) == 0 || (land & empty) == 0) return 0;
    if constexpr (!KING) {
        if (land & (COLOR == BLACK ? ROW7 : ROW0)) return 1;  // crowning ends the move
    }
    return countfrom<COLOR, KING>(land, opponents ^ over, empty ^ (over | at | land));
}

template <int COLOR, bool KING>
int countfrom(uint32_t at, uint32_t opponents, uint32_t empty) {
    const int parity = (bitindex(at) >> 2) & 1;
    int n = 0;
    if constexpr (KING || COLOR == BLACK) {
        n += countjump<COLOR, KING>(at, opponents, empty, UPLEFT[parity]);
        n += countjump<COLOR, KING>(at, opponents, empty, UPRIGHT[parity]);
    }
    if constexpr (KING || COLOR == WHITE) {
        n += countjump<COLOR, KING>(at, opponents, empty, DOWNLEFT[parity]);
        n += countjump<COLOR, KING>(at, opponents, empty, DOWNRIGHT[parity]);
    }
    return n ? n : 1;
}

template <int COLOR, bool KING>
[[gnu::always_inline]] inline int countkind(const jumpkind& k, uint32_t jumpers, uint32_t opponents, uint32_t empty,
                                            uint32_t goeson) {
    const uint32_t lands = landings(k, jumpers, opponents, empty);
    // Landings from which the jumper cannot jump again end a one-jump move.
    int n = popcount(lands & ~goeson);
    for (uint32_t more = lands & goeson; more; more &= more - 1) {
        const uint32_t land = lowestbit(more);
        const uint32_t at = shift(land, -k.land);
        const uint32_t over = shift(at, k.over);
        n += countfrom<COLOR, KING>(land, opponents ^ over, empty ^ (over | at | land));
    }
    return n;
}

// The squares from which a piece could jump in the given direction.
[[gnu::always_inline]] constexpr uint32_t jumpsources(const jumpkind& k, uint32_t opponents, uint32_t empty) {
    return k.jumpers & shift(opponents, -k.over) & shift(empty, -k.land);
}

}  // namespace

template <int COLOR>
int countcapturesfor(const position& p) {
    const uint32_t men = COLOR == BLACK ? p.blackmen : p.whitemen;
    const uint32_t kings = COLOR == BLACK ? p.blackkings : p.whitekings;
    const uint32_t opponents = COLOR == BLACK ? whitepieces(p) : blackpieces(p);
    const uint32_t empty = emptysquares(p);
    int n = 0;
    if (men) {
        // A man only jumps forward, away from the square it left and the piece
        // it took, so whether it can go on from a landing square is read off
        // the position before the move. One that crowns stops.
        constexpr uint32_t crownrow = COLOR == BLACK ? ROW7 : ROW0;
        uint32_t goeson = 0;
#pragma GCC unroll 4
        for (const jumpkind& k : mankinds<COLOR>()) goeson |= jumpsources(k, opponents, empty);
        goeson &= ~crownrow;
#pragma GCC unroll 4
        for (const jumpkind& k : mankinds<COLOR>()) n += countkind<COLOR, false>(k, men, opponents, empty, goeson);
    }
    if (kings) {
#pragma GCC unroll 8
        for (const jumpkind& k : KINGKINDS) n += countkind<COLOR, true>(k, kings, opponents, empty, ~0u);
    }
    return n;
}

template int countcapturesfor<BLACK>(const position&);
template int countcapturesfor<WHITE>(const position&);

int hascapture(const position& p) { return p.color == BLACK ? hascapturefor<BLACK>(p) : hascapturefor<WHITE>(p); }

int generatecaptures(const position& p, movelist& list, int hashindex) {
    capturelist out{&list, 0};
    if (p.color == BLACK) {
        allcaptures<BLACK>(out, p);
    } else {
        allcaptures<WHITE>(out, p);
    }
    // Only the first count slots are ever read, so a bonus for a slot beyond
    // the list has no effect and is not written.
    if (hashindex >= 0 && hashindex < out.count) list.values[hashindex] += HASHMOVEBONUS;
    return out.count;
}

int countcaptures(const position& p) {
    return p.color == BLACK ? countcapturesfor<BLACK>(p) : countcapturesfor<WHITE>(p);
}

}  // namespace vorn
