// The positional terms of the men: loose men, contact, file balance and
// spread, fixed patterns, central lanes, advancement and outposts; then the
// cramp and hold patterns. Each side's rules are written once, as black sees
// the board, and counted for black minus white.
#pragma once

#include <array>
#include <bit>
#include <cstdlib>

#include "eval/bits.h"
#include "eval/terms.h"
#include "eval/weights.h"

namespace vorn::mensection {

using namespace evalbits;

inline constexpr const evalweightlist& W = evalweights;

// The cost of unbacked men by their number (padded past 12 for safety).
inline constexpr int32_t loosemen[33] = {0, 0, 3, 6, 10, 15, 20, 22, 19, 46, 13, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Men that stand on no chain of men reaching back to an edge square. Men on
// the last three rows before crowning are never loose.
template <int C>
uint32_t unbacked(uint32_t men) {
    using V = view<C>;
    uint32_t chain = men & EDGE;
    // The chain grows by one step a round, four at most; once a round adds
    // nothing, no later one can.
    for (int i = 0; i < 4; ++i) {
        const uint32_t next = chain | (V::ahead(chain) & men);
        if (next == chain) break;
        chain = next;
    }
    return men & V::m(0x00ffffff) & ~chain;
}

// A central square is the lane's when it is empty, one of our men stands
// right behind it and the square beyond is empty too. The lanes are the
// straight lines through 14, 15, 18 and 19.
struct lane {
    int man, centre, beyond;
};
inline constexpr lane BLACKLANES[] = {{9, 14, 18},  {10, 14, 17}, {10, 15, 19}, {11, 15, 18},
                               {14, 18, 23}, {15, 18, 22}, {15, 19, 24}, {16, 19, 23}};
constexpr bool lanesarestraight() {
    for (const lane& l : BLACKLANES) {
        const bool ur = upright(sq(l.man)) == sq(l.centre) && upright(sq(l.centre)) == sq(l.beyond);
        const bool ul = upleft(sq(l.man)) == sq(l.centre) && upleft(sq(l.centre)) == sq(l.beyond);
        if (!ur && !ul) return false;
        if (!(sq(l.centre) & CENTRE4)) return false;
    }
    return true;
}
static_assert(lanesarestraight());

// From the squares up-right and up-left of our men.
template <int C>
int lanes(uint32_t rightsteps, uint32_t leftsteps, uint32_t empty) {
    using V = view<C>;
    const uint32_t open = (rightsteps & V::downleft(empty)) | (leftsteps & V::downright(empty));
    return count(open & empty & CENTRE4);
}

// How far a side's men have come, from the row sum of its men.
template <int C>
int advancement(uint32_t men, int rows) {
    return C == BLACK ? rows : 7 * count(men) - rows;
}

template <int C>
int menside(const position& p, uint32_t ownunbacked, uint32_t enemyunbacked, int n, int tempo, int rows) {
    using V = view<C>;
    const uint32_t enemy = V::enemymen(p);
    const uint32_t empty = ~occupied(p);
    int v = 0;
    const uint32_t rightsteps = V::upright(V::men(p)), leftsteps = V::upleft(V::men(p));
    v += W.contact * count(enemyunbacked & (rightsteps | leftsteps));
    // Fixed patterns: the hole on 12, the corner lock on 5.
    if (all(enemy, V::sq(12)) && all(V::men(p), V::sq(3))) v += W.hole;
    if (all(enemy, V::sq(5)) && all(V::men(p), V::sq(1))) {
        if (n > 10) v += W.cornerlock;
        if ((enemy & V::sqs(9, 13)) && all(empty, V::sq(10))) v += W.cornerlockextra;
    }
    v += W.centrelane * lanes<C>(rightsteps, leftsteps, empty);
    v += W.centreheld * count(V::men(p) & CENTRE4 & ~ownunbacked);
    v += tempo * advancement<C>(V::men(p), rows);
    if (all(V::men(p), V::sq(19)) && all(enemy, V::sq(28))) {
        v += W.outpost;
        if (!(enemy & V::sqs(27, 31, 32))) v += W.outpostfree;
    }
    return v;
}

// Loose men and loose pairs cost more when an enemy king is out to pick
// them off.
template <int C>
int looseside(const position& p, uint32_t own) {
    using V = view<C>;
    int v = -loosemen[count(own)];
    if (V::enemykings(p) & V::m(0xffffff60)) v *= 2;
    const int pairs = count(upright(own) & own) + count(upleft(own) & own);
    v -= W.loosepair * pairs;
    if (V::enemykings(p)) v -= W.loosepairking * pairs;
    return v;
}

// How far a side's men lean toward file 7 rather than file 0: 3, 2 and 1
// for the outer, second and third pair of files.
constexpr int filebalance(uint32_t men) {
    return 3 * (std::popcount(men & 0x80808080u) - std::popcount(men & 0x01010101u)) +
           2 * (std::popcount(men & 0x08080808u) - std::popcount(men & 0x10101010u)) +
           (std::popcount(men & 0x40404040u) - std::popcount(men & 0x02020202u));
}

// Men on the middle files less men on the outer ones.
constexpr int spread(uint32_t men) { return std::popcount(men & 0x66666666u) - std::popcount(men & 0x99999999u); }

// The row sum, file balance and spread of a men set, gathered a byte (two
// rows) at a time from one table per byte: each entry packs the byte's row
// sum, its file balance plus 32 and its spread plus 8 into one byte each,
// so the four entries add up without carries between the fields.
inline constexpr std::array<std::array<uint32_t, 256>, 4> linetable = [] {
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int k = 0; k < 4; ++k)
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t s = b << (8 * k);
            t[k][b] = static_cast<uint32_t>(rowsum(s)) | static_cast<uint32_t>(filebalance(s) + 32) << 8 |
                      static_cast<uint32_t>(spread(s) + 8) << 16;
        }
    return t;
}();

struct lines {
    int rows, balance, spread;
};
inline lines linesof(uint32_t men) {
    const uint32_t v = linetable[0][men & 0xff] + linetable[1][(men >> 8) & 0xff] + linetable[2][(men >> 16) & 0xff] +
                       linetable[3][men >> 24];
    return {static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff) - 128, static_cast<int>(v >> 16) - 32};
}
constexpr bool linesagree() {
    uint32_t x = 0x9e3779b9u;
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        const uint32_t v = linetable[0][x & 0xff] + linetable[1][(x >> 8) & 0xff] + linetable[2][(x >> 16) & 0xff] +
                           linetable[3][x >> 24];
        if (static_cast<int>(v & 0xff) != rowsum(x) || static_cast<int>((v >> 8) & 0xff) - 128 != filebalance(x) ||
            static_cast<int>(v >> 16) - 32 != spread(x))
            return false;
    }
    return true;
}
static_assert(linesagree());

template <int C>
int crampside(const position& p, int n) {
    using V = view<C>;
    const uint32_t own = V::men(p), enemy = V::enemymen(p);
    const uint32_t empty = ~occupied(p);
    int v = 0;
    if (all(own, V::sq(20))) {
        if (all(enemy, V::sq(24))) v += W.cramp;
        if (all(empty, V::sq(24))) v -= W.crampgap;
    }
    if (all(own, V::sq(13))) {
        if (all(enemy, V::sq(17))) v += staged(n, W.crampstrongopen, W.crampstrongend, 16);
        if (all(empty, V::sqs(17, 21))) v -= W.crampopen;
    }
    if (all(own, V::sq(12)) && all(enemy, V::sq(16))) v += W.crampside;
    return v;
}

template <int C>
int holdside(const position& p) {
    using V = view<C>;
    const uint32_t own = V::men(p), enemy = V::enemymen(p);
    const uint32_t empty = ~occupied(p);
    int v = 0;
    if (all(own, V::sqs(19, 23)) && all(enemy, V::sqs(28, 31))) {
        if (all(empty, V::sqs(24, 27, 32))) {
            v -= W.holdbridge;
            if (V::enemykings(p)) v -= W.holdbridgeking;
        }
    }
    if (all(own, V::sqs(4, 12, 20))) v -= W.holdedge;
    if (all(own, V::sqs(1, 5, 13))) v -= W.holdcorner;
    if (all(enemy, V::sqs(14, 17, 18, 22)) && all(own, V::sqs(5, 9, 13)) && all(empty, V::sqs(1, 6))) v += W.holdthree;
    if (all(enemy, V::sqs(19, 23, 24, 27)) && all(own, V::sqs(12, 16, 20))) {
        if (all(empty, V::sqs(4, 8, 11))) v += W.holdfour;
        if (count(own & V::sqs(4, 8, 11)) < 2) v += W.holdfourloose;
    }
    if (all(own, V::sqs(19, 24)) && all(enemy, V::sqs(28, 31))) v -= W.holdtwo;
    if (all(own, V::sqs(1, 2))) {
        if (count(enemy & V::sqs(5, 9, 13, 14, 17, 21)) >= 3) v += W.holdcornerthree;
        if (count(enemy & V::sqs(5, 9, 13)) >= 2) v += W.holdcornertwo;
    }
    if (all(own, V::sqs(13, 14, 17)) && all(enemy, V::sqs(21, 26))) v -= W.holdcentre;
    return v;
}

static_assert(sqs(19, 23) == 0x220000 && sqs(24, 27, 32) == 0x12100000 && sqs(28, 31) == 0x21000000);
static_assert(sqs(14, 17, 18, 22) == 0x4c4000 && sqs(5, 9, 13) == 0x8880 && sqs(1, 6) == 0x48);
static_assert(sqs(4, 8, 11) == 0x211 && sqs(19, 23, 24, 27) == 0x2320000 && sqs(12, 16, 20) == 0x11100);

inline void menterms(evalterms& t, const position& p, const piececount& c, menstate& st) {
    const uint32_t ub = unbacked<BLACK>(p.blackmen);
    const uint32_t uw = unbacked<WHITE>(p.whitemen);
    st.unbackedblack = ub;
    st.unbackedwhite = uw;
    const int tempo = tempoweight[st.nmen];
    const lines lb = linesof(p.blackmen), lw = linesof(p.whitemen);
    int men = looseside<BLACK>(p, ub) - looseside<WHITE>(p, uw);
    men += menside<BLACK>(p, ub, uw, st.n, tempo, lb.rows) - menside<WHITE>(p, uw, ub, st.n, tempo, lw.rows);
    if (c.bm == c.wm) {
        men += (W.balance * (std::abs(lw.balance) - std::abs(lb.balance))) / 4;
        const int s = lb.spread - lw.spread;
        men += (s * ((st.n - 8) * W.spreadopen + (24 - st.n) * W.spreadend)) / 64;
    }
    t.men += men;
    t.cramp += crampside<BLACK>(p, st.n) - crampside<WHITE>(p, st.n);
    t.hold += holdside<BLACK>(p) - holdside<WHITE>(p);
}

}  // namespace vorn::mensection
