// The features of the learned evaluation: nine overlapping regions of the
// board, a three-by-three grid of 4x4 windows (the corners, the middles of
// the edges and the centre), each indexing a table by the placement of its
// eight dark squares; the counts of men and kings of both sides, the balance
// (men ahead by, kings ahead by) and a tempo term. Everything is seen from
// the side to move: white's positions are turned half a turn and their
// colours exchanged, so a position and its colour-exchanged mirror have the
// same features.
#pragma once

#include <array>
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
constexpr uint32_t WEIGHTCOUNT = TEMPOINDEX + 1;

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

// The active weights of one position: one entry per region, four counts,
// the balance and the tempo; pieces sets the phase.
constexpr int ACTIVE = REGIONS + 6;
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

// The active weights of p for its side to move.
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
    const int pieces = om + ok + xm + xk;
    out.pieces = pieces > PHASEPIECES ? PHASEPIECES : pieces;
}

// The share of the opening weight at this many pieces, in 1/PHASEPIECES.
constexpr int openingshare(int pieces) { return pieces; }

}  // namespace vorn::learned
