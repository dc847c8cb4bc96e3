// Position indexing of the endgame databases: the slice a position belongs to
// (its material, the leading ranks of its men and the side to move), the
// orientation the databases store, the index of a position within its slice
// and the position of an index. The lookup and the generator share it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/position.h"

namespace vorn {

// A slice: the four piece counts, the leading ranks of the men and the side
// to move. bmrank is the row of the most advanced black man (0 without black
// men), wmrank the same for white counted from white's side (7 minus the row
// of the most advanced white man, 0 without white men). side is 0 for black
// to move, 1 for white.
struct slicekey {
    int bm;
    int bk;
    int wm;
    int wk;
    int bmrank;
    int wmrank;
    int side;
};

inline bool operator==(const slicekey& a, const slicekey& b) {
    return a.bm == b.bm && a.bk == b.bk && a.wm == b.wm && a.wk == b.wk && a.bmrank == b.bmrank &&
           a.wmrank == b.wmrank && a.side == b.side;
}

// Counts of each kind run 0..4 and ranks 0..6: the slice table has a record
// for every such key.
constexpr int SLICEMAXCOUNT = 4;
constexpr int SLICEMAXRANK = 6;
constexpr int SLICECOUNT = 5 * 5 * 5 * 5 * 7 * 7 * 2;

constexpr bool isslicekeyinrange(const slicekey& k) {
    const auto count = [](int n) { return n >= 0 && n <= SLICEMAXCOUNT; };
    const auto rank = [](int r) { return r >= 0 && r <= SLICEMAXRANK; };
    return count(k.bm) && count(k.bk) && count(k.wm) && count(k.wk) && rank(k.bmrank) && rank(k.wmrank) &&
           (k.side == 0 || k.side == 1);
}

// The slice table's record number of a key within range.
constexpr int slicenumber(const slicekey& k) {
    return (((((k.bm * 5 + k.bk) * 5 + k.wm) * 5 + k.wk) * 7 + k.bmrank) * 7 + k.wmrank) * 2 + k.side;
}

// The key of a record number 0..SLICECOUNT-1.
constexpr slicekey slicekeyofnumber(int number) {
    slicekey k{};
    k.side = number % 2;
    number /= 2;
    k.wmrank = number % 7;
    number /= 7;
    k.bmrank = number % 7;
    number /= 7;
    k.wk = number % 5;
    number /= 5;
    k.wm = number % 5;
    number /= 5;
    k.bk = number % 5;
    k.bm = number / 5;
    return k;
}

// Leading ranks of a set of black or white men (0 for none).
constexpr int blackleadingrank(uint32_t blackmen) {
    return blackmen == 0 ? 0 : (31 - std::countl_zero(blackmen)) / 4;
}
constexpr int whiteleadingrank(uint32_t whitemen) {
    return whitemen == 0 ? 0 : (31 - std::countr_zero(whitemen)) / 4;
}

// The key of a position with the given piece counts.
inline slicekey slicekeyof(const position& p, const piececount& c) {
    return slicekey{c.bm, c.bk, c.wm, c.wk, blackleadingrank(p.blackmen), whiteleadingrank(p.whitemen),
                    p.color == BLACK ? 0 : 1};
}

// The databases hold each position in one orientation only: black at least
// as strong as white by material, then by kings, then by leading rank, and
// black to move when everything is equal. Any other position is looked up
// mirrored into the other colour, which keeps its value for the side to move.
constexpr bool iscanonical(const slicekey& k) {
    const int order = 4112 * (k.wk - k.bk) + 4096 * (k.wm - k.bm) + (k.wmrank - k.bmrank);
    return 16 * order + k.side <= 0;
}

// The key of the mirrored position: colours, counts and ranks exchanged and
// the other side to move.
constexpr slicekey mirroredkey(const slicekey& k) {
    return slicekey{k.wm, k.wk, k.bm, k.bk, k.wmrank, k.bmrank, 1 - k.side};
}

// A position in the orientation the databases store, with its key.
struct canonicalposition {
    position p;
    slicekey key;
    bool mirrored;
};

inline canonicalposition canonicalise(const position& p, const piececount& c) {
    const slicekey k = slicekeyof(p, c);
    if (iscanonical(k)) return canonicalposition{p, k, false};
    return canonicalposition{mirrored(p), mirroredkey(k), true};
}

// Binomial coefficients C(n, k) for n, k in 0..32, 0 for k > n.
inline constexpr auto BINOMIAL = [] {
    std::array<std::array<uint32_t, 33>, 33> c{};
    for (int n = 0; n <= 32; ++n) {
        c[n][0] = 1;
        for (int k = 1; k <= n; ++k) c[n][k] = c[n - 1][k - 1] + (k <= n - 1 ? c[n - 1][k] : 0);
    }
    return c;
}();

// The number of positions a slice numbers (some of them name no position:
// black and white men are ranked independently, so they may share a square).
uint32_t slicesize(const slicekey& k);

// The index of a position within its slice, 0..slicesize(k)-1. The position
// must have the slice's counts and ranks and be in the stored orientation
// (the side to move is not read).
uint32_t positionindex(const position& p, const slicekey& k);

// The position of an index of a slice, with the slice's side to move. False
// when the index is beyond the slice or names no position (a black and a
// white man on one square); p is then unspecified.
bool positionfromindex(const slicekey& k, uint32_t index, position& p);

}  // namespace vorn
