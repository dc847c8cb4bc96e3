// The features of the learned evaluation: nine overlapping regions of the
// board, a three-by-three grid of 4x4 windows (the corners, the middles of
// the edges and the centre), each indexing a table by the placement of its
// eight dark squares; the counts of men and kings of both sides, the balance
// (men ahead by, kings ahead by) and a tempo term. Four whole-board tables
// follow them: the men's advance of the two sides against each other, both
// back ranks, the pieces each side can move, and the race of the two sides'
// runaway men. Everything is seen from the side to move: white's positions
// are turned half a turn and their colours exchanged, so a position and its
// colour-exchanged mirror have the same features.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/position.h"

namespace vorn::learned {

constexpr int REGIONS = 9;
constexpr int REGIONSQUARES = 8;
constexpr int REGIONENTRIES = 390625;  // 5^8: empty, own man, own king, other man, other king
constexpr int MAXCOUNT = 13;           // 0..12 men or kings of a side
constexpr int PHASEPIECES = 24;        // all pieces on the board: the opening end of the phase

// Where each group of weights starts in the one weight vector.
constexpr uint32_t REGIONBASE = 0;
constexpr uint32_t OWNMENBASE = REGIONS * REGIONENTRIES;
constexpr uint32_t OWNKINGSBASE = OWNMENBASE + MAXCOUNT;
constexpr uint32_t OTHERMENBASE = OWNKINGSBASE + MAXCOUNT;
constexpr uint32_t OTHERKINGSBASE = OTHERMENBASE + MAXCOUNT;
constexpr int DIFFERENCES = 2 * MAXCOUNT - 1;  // -12..12
constexpr uint32_t BALANCEBASE = OTHERKINGSBASE + MAXCOUNT;
constexpr uint32_t TEMPOINDEX = BALANCEBASE + DIFFERENCES * DIFFERENCES;
// The nine windows' layout ends here; the whole-board tables follow.
constexpr uint32_t WINDOWCOUNT = TEMPOINDEX + 1;

// The advance: the rows the mover's men stand above its back row, less the
// rows the other side's stand above theirs, within +-ADVANCELIMIT.
constexpr int ADVANCELIMIT = 24;
constexpr uint32_t ADVANCEBASE = WINDOWCOUNT;
// The back ranks: which of the four back squares hold the side's own men,
// the mover's times the other side's.
constexpr uint32_t BACKRANKBASE = ADVANCEBASE + 2 * ADVANCELIMIT + 1;
// The pieces that have a plain move, the mover's times the other side's,
// each 0..12.
constexpr uint32_t MOVERSBASE = BACKRANKBASE + 16 * 16;
// The race: for each side, the rows its most advanced runaway man still has
// to go (1..7, 0 for none), the mover's times the other side's. A runaway man
// has no piece of the other side in the squares ahead of it it could reach.
constexpr int RACEROWS = 8;
constexpr uint32_t RACEBASE = MOVERSBASE + MAXCOUNT * MAXCOUNT;
constexpr uint32_t WEIGHTCOUNT = RACEBASE + RACEROWS * RACEROWS;

// The groups of the whole-board tables, for the trainer to learn some of
// them only: group g holds indexes GROUPFIRST[g] to GROUPFIRST[g + 1] - 1.
constexpr int GROUPS = 4;
constexpr std::array<uint32_t, GROUPS + 1> GROUPFIRST = {ADVANCEBASE, BACKRANKBASE, MOVERSBASE, RACEBASE,
                                                          WEIGHTCOUNT};
constexpr std::array<const char*, GROUPS> GROUPNAMES = {"advance", "backrank", "movers", "race"};

// Bit j of the side to move's frame: row j / 4 (row 0 is the mover's back
// row), place j % 4. Window r covers rows 2 (r / 3) to 2 (r / 3) + 3 and
// places r % 3 to r % 3 + 1; a square's place in a window counts up in the
// order of the squares.
constexpr bool inwindow(int square, int r) {
    const int row = square / 4, place = square % 4, firstrow = 2 * (r / 3), firstplace = r % 3;
    return row >= firstrow && row <= firstrow + 3 && place >= firstplace && place <= firstplace + 1;
}

// What a piece on a square adds to the index of every window: its code
// (1 to 4) times 5 to the power of its place there, 0 in the windows it is
// not in. Lanes past the last window stay 0, so that the sum of a position
// is a few whole vector additions.
constexpr int LANES = 12;
using windowsum = std::array<uint32_t, LANES>;

// The codes of a square's content in the mover's frame.
constexpr int OWNMAN = 1, OWNKING = 2, OTHERMAN = 3, OTHERKING = 4;

constexpr std::array<std::array<windowsum, 32>, 4> makeplacevalues() {
    std::array<std::array<windowsum, 32>, 4> out{};
    for (int r = 0; r < REGIONS; ++r) {
        uint32_t power = 1;
        for (int j = 0; j < 32; ++j) {
            if (!inwindow(j, r)) continue;
            for (int code = OWNMAN; code <= OTHERKING; ++code) out[code - 1][j][r] = static_cast<uint32_t>(code) * power;
            power *= 5;
        }
    }
    return out;
}
constexpr std::array<std::array<windowsum, 32>, 4> PLACEVALUES = makeplacevalues();

// Every window holds eight squares, so its index stays below REGIONENTRIES.
constexpr bool eightineachwindow() {
    for (int r = 0; r < REGIONS; ++r) {
        int squares = 0;
        for (int j = 0; j < 32; ++j) squares += inwindow(j, r) ? 1 : 0;
        if (squares != REGIONSQUARES) return false;
    }
    return true;
}
static_assert(eightineachwindow() && REGIONS <= LANES);

// The rows of a set's men above row 0, summed: bits 2, 3 and 4 of a square's
// number are the three bits of its row.
inline int rowsum(uint32_t men) {
    return std::popcount(men & 0xf0f0f0f0u) + 2 * std::popcount(men & 0xff00ff00u) + 4 * std::popcount(men & 0xffff0000u);
}

// The rows the most advanced runaway man of own still has to go (0 for none):
// own moves up, blockers are the other side's pieces. A man is a runaway
// when no blocker stands in the squares it could reach moving up (a man of
// the other side outside them can never step in): when it stands on none
// of the squares below a blocker, which seven steps down from the blockers
// find. The men of the first two rows are never runaways (too far to count).
inline uint32_t nearestrunaway(uint32_t own, uint32_t blockers) {
    uint32_t below = 0, front = blockers;
    for (int row = 0; row < 7; ++row) {
        front = (front >> 4) | ((front & 0x70707070u) >> 3) | ((front & 0x0e0e0e0eu) >> 5);
        below |= front;
    }
    const uint32_t free = own & ~below & 0xffffff00u;
    return free == 0 ? 0 : static_cast<uint32_t>(7 - (31 - std::countl_zero(free)) / 4);
}

// How many of a side's pieces have a plain move: its men moving up the
// frame (toward bit 31), its kings either way.
inline uint32_t upmovers(uint32_t men, uint32_t kings, uint32_t empty) {
    const uint32_t behindempty = (empty >> 4) | ((empty & 0x70707070u) >> 3) | ((empty & 0x0e0e0e0eu) >> 5);
    const uint32_t aheadempty = (empty << 4) | ((empty & 0x0e0e0e0eu) << 3) | ((empty & 0x70707070u) << 5);
    return static_cast<uint32_t>(std::popcount((men & behindempty) | (kings & (behindempty | aheadempty))));
}

// The active weights of one position: one entry per region, four counts,
// the balance and the tempo, then the four whole-board tables; pieces sets
// the phase.
constexpr int ACTIVE = REGIONS + 6 + GROUPS;
struct activeset {
    std::array<uint32_t, ACTIVE> index;
    int pieces;
};

namespace detail {

inline void addpieces(uint32_t set, int code, bool turn, windowsum& sum) {
    const std::array<windowsum, 32>& values = PLACEVALUES[code - 1];
    while (set) {
        const int bit = std::countr_zero(set);
        set &= set - 1;
        const windowsum& add = values[turn ? 31 - bit : bit];
        for (int r = 0; r < LANES; ++r) sum[r] += add[r];
    }
}

}  // namespace detail

// One side's pieces as a side sees the board: playing up from bits 0-3,
// as black does (white's sets turned half a turn).
struct sideframe {
    uint32_t ownmen, ownkings, othermen, otherkings;
};

// The whole-board tables of a position for its side to move. Each side's
// tables are read in its own frame: the mover's, and the other side's (the
// mover's turned half a turn).
inline void wholeboardfeatures(const position& p, activeset& out) {
    const bool white = p.color == WHITE;
    const uint32_t rbm = reversebits(p.blackmen), rbk = reversebits(p.blackkings);
    const uint32_t rwm = reversebits(p.whitemen), rwk = reversebits(p.whitekings);
    const sideframe mover =
        white ? sideframe{rwm, rwk, rbm, rbk} : sideframe{p.blackmen, p.blackkings, p.whitemen, p.whitekings};
    const sideframe other = white ? sideframe{p.blackmen, p.blackkings, p.whitemen, p.whitekings}
                                  : sideframe{rwm, rwk, rbm, rbk};
    const int advance = rowsum(mover.ownmen) - rowsum(other.ownmen);
    const int clamped = advance < -ADVANCELIMIT ? -ADVANCELIMIT : advance > ADVANCELIMIT ? ADVANCELIMIT : advance;
    out.index[REGIONS + 6] = ADVANCEBASE + static_cast<uint32_t>(clamped + ADVANCELIMIT);
    out.index[REGIONS + 7] = BACKRANKBASE + (mover.ownmen & 0xfu) * 16 + (other.ownmen & 0xfu);
    const uint32_t moverempty = ~(mover.ownmen | mover.ownkings | mover.othermen | mover.otherkings);
    const uint32_t otherempty = reversebits(moverempty);
    const auto clampmovers = [](uint32_t n) { return n >= MAXCOUNT ? MAXCOUNT - 1 : n; };
    const uint32_t ownmovers = clampmovers(upmovers(mover.ownmen, mover.ownkings, moverempty));
    const uint32_t othermovers = clampmovers(upmovers(other.ownmen, other.ownkings, otherempty));
    out.index[REGIONS + 8] = MOVERSBASE + ownmovers * MAXCOUNT + othermovers;
    const uint32_t ownrace = nearestrunaway(mover.ownmen, mover.othermen | mover.otherkings);
    const uint32_t otherrace = nearestrunaway(other.ownmen, other.othermen | other.otherkings);
    out.index[REGIONS + 9] = RACEBASE + ownrace * RACEROWS + otherrace;
}

// The whole-board entries of a table whose whole-board weights are all
// zero: any index of each table gives the same (nothing).
inline void nowholeboard(activeset& out) {
    for (int g = 0; g < GROUPS; ++g) out.index[REGIONS + 6 + g] = GROUPFIRST[g];
}

// The active weights of p for its side to move; without WHOLEBOARD the
// whole-board tables' entries are left to nowholeboard, for a table that
// holds none.
template <bool WHOLEBOARD = true>
inline void activefeatures(const position& p, const piececount& c, activeset& out) {
    const bool white = p.color == WHITE;
    const uint32_t ownmen = white ? p.whitemen : p.blackmen, ownkings = white ? p.whitekings : p.blackkings;
    const uint32_t othermen = white ? p.blackmen : p.whitemen, otherkings = white ? p.blackkings : p.whitekings;
    windowsum sum{};
    detail::addpieces(ownmen, OWNMAN, white, sum);
    detail::addpieces(ownkings, OWNKING, white, sum);
    detail::addpieces(othermen, OTHERMAN, white, sum);
    detail::addpieces(otherkings, OTHERKING, white, sum);
    for (int r = 0; r < REGIONS; ++r) out.index[r] = REGIONBASE + r * REGIONENTRIES + sum[r];
    const int om = white ? c.wm : c.bm, ok = white ? c.wk : c.bk;
    const int xm = white ? c.bm : c.wm, xk = white ? c.bk : c.wk;
    auto clampcount = [](int n) { return static_cast<uint32_t>(n < 0 ? 0 : n >= MAXCOUNT ? MAXCOUNT - 1 : n); };
    const uint32_t nom = clampcount(om), nok = clampcount(ok), nxm = clampcount(xm), nxk = clampcount(xk);
    out.index[REGIONS + 0] = OWNMENBASE + nom;
    out.index[REGIONS + 1] = OWNKINGSBASE + nok;
    out.index[REGIONS + 2] = OTHERMENBASE + nxm;
    out.index[REGIONS + 3] = OTHERKINGSBASE + nxk;
    out.index[REGIONS + 4] = BALANCEBASE + (nom + MAXCOUNT - 1 - nxm) * DIFFERENCES + (nok + MAXCOUNT - 1 - nxk);
    out.index[REGIONS + 5] = TEMPOINDEX;
    if constexpr (WHOLEBOARD) {
        wholeboardfeatures(p, out);
    } else {
        nowholeboard(out);
    }
    const int pieces = om + ok + xm + xk;
    out.pieces = pieces > PHASEPIECES ? PHASEPIECES : pieces;
}

// The share of the opening weight at this many pieces, in 1/PHASEPIECES.
constexpr int openingshare(int pieces) { return pieces; }

}  // namespace vorn::learned
