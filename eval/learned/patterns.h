// The features of the learned evaluation: five 4x4 regions of the board
// (the four corners and the middle), each indexing a table by the placement
// of its eight dark squares, the counts of men and kings of both sides, the
// balance (men ahead by, kings ahead by) and a tempo term. Everything is seen from the side to move: white's positions
// are turned half a turn and their colours exchanged, so a position and its
// colour-exchanged mirror have the same features.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"

namespace vorn::learned {

constexpr int REGIONS = 5;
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

// Region codes of one square: the place value of the square in its corner
// region and in the middle region (0 outside it).
struct squareplace {
    uint8_t corner;        // 0..3
    int32_t cornerweight;  // 5^k within the corner region
    int32_t middleweight;  // 5^k within the middle region, or 0
};

// Bit j of the side to move's frame: row j / 4 (row 0 is the mover's back
// row), place j % 4. A corner region is two rows' halves: rows 0-3 or 4-7,
// places 0-1 or 2-3; the middle region is rows 2-5, places 1-2.
constexpr std::array<squareplace, 32> makeplaces() {
    std::array<squareplace, 32> out{};
    int cornerslot[4] = {0, 0, 0, 0};
    int middleslot = 0;
    for (int j = 0; j < 32; ++j) {
        const int row = j / 4, place = j % 4;
        const int corner = (row / 4) * 2 + place / 2;
        int power = 1;
        for (int k = 0; k < cornerslot[corner]; ++k) power *= 5;
        ++cornerslot[corner];
        out[j].corner = static_cast<uint8_t>(corner);
        out[j].cornerweight = power;
        out[j].middleweight = 0;
        if (row >= 2 && row <= 5 && place >= 1 && place <= 2) {
            int m = 1;
            for (int k = 0; k < middleslot; ++k) m *= 5;
            ++middleslot;
            out[j].middleweight = m;
        }
    }
    return out;
}
constexpr std::array<squareplace, 32> PLACES = makeplaces();

// The codes of a square's content in the mover's frame.
constexpr int OWNMAN = 1, OWNKING = 2, OTHERMAN = 3, OTHERKING = 4;

// The active weights of one position: one entry per region, four counts,
// the balance and the tempo; pieces sets the phase.
constexpr int ACTIVE = REGIONS + 6;
struct activeset {
    std::array<uint32_t, ACTIVE> index;
    int pieces;
};

namespace detail {

inline void addpieces(uint32_t set, int code, bool turn, std::array<uint32_t, REGIONS>& regionindex) {
    while (set) {
        const int bit = std::countr_zero(set);
        set &= set - 1;
        const squareplace& sp = PLACES[turn ? 31 - bit : bit];
        regionindex[sp.corner] += static_cast<uint32_t>(code * sp.cornerweight);
        regionindex[4] += static_cast<uint32_t>(code * sp.middleweight);
    }
}

}  // namespace detail

// The active weights of p for its side to move.
inline void activefeatures(const position& p, const piececount& c, activeset& out) {
    const bool white = p.color == WHITE;
    const uint32_t ownmen = white ? p.whitemen : p.blackmen, ownkings = white ? p.whitekings : p.blackkings;
    const uint32_t othermen = white ? p.blackmen : p.whitemen, otherkings = white ? p.blackkings : p.whitekings;
    std::array<uint32_t, REGIONS> regionindex{};
    detail::addpieces(ownmen, OWNMAN, white, regionindex);
    detail::addpieces(ownkings, OWNKING, white, regionindex);
    detail::addpieces(othermen, OTHERMAN, white, regionindex);
    detail::addpieces(otherkings, OTHERKING, white, regionindex);
    for (int r = 0; r < REGIONS; ++r) out.index[r] = REGIONBASE + r * REGIONENTRIES + regionindex[r];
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
