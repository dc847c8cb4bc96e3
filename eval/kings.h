// The positional terms of the kings: where they stand, which are trapped,
// how much safe room each free king has, who holds the centre and who has
// the only free kings; and how the kings bear on the enemy's men.
#pragma once

#include <array>

#include "eval/bits.h"
#include "eval/mobility.h"
#include "eval/tables.h"
#include "eval/terms.h"
#include "eval/weights.h"

namespace vorn::kingsection {

using namespace evalbits;

inline constexpr const evalweightlist& W = evalweights;

// The value of a black king on each bit; a white king on bit b is worth
// what a black king is worth on bit 31 - b.
inline constexpr int32_t kingsquare[32] = {-31, 28, 30, -8, -5, 21, 8,   -24, 1,   17,  17,  6,   5,   25,  16,  -2,
                                    -3,  3,  11, -9, -11, 1, -6,  -21, -17, -10, -8,  -18, -21, -15, -18, -32};

// The free kings of one side, as the trap rules write them off.
struct kingside {
    int32_t& nfree;
    uint32_t& free;
};

// The squares next to each square, and those two steps away (the square
// itself among them).
inline constexpr std::array<uint32_t, 32> nextto = [] {
    std::array<uint32_t, 32> t{};
    for (int b = 0; b < 32; ++b) t[b] = neighbours(1u << b);
    return t;
}();
inline constexpr std::array<uint32_t, 32> twoaway = [] {
    std::array<uint32_t, 32> t{};
    for (int b = 0; b < 32; ++b) t[b] = neighbours(neighbours(1u << b));
    return t;
}();
static_assert(nextto[squarebit(15)] == sqs(10, 11, 18, 19));
static_assert(twoaway[squarebit(15)] == sqs(6, 7, 8, 15, 22, 23, 24, 14, 16));

// What one pass over a side's kings gathers: their placement values and the
// squares next to them and two steps away from them.
struct kingreach {
    int placement;
    uint32_t near, twosteps;
};

template <int C>
kingreach reach(uint32_t kings) {
    int v = 0;
    uint32_t near = 0, within2 = 0;
    for (; kings; kings &= kings - 1) {
        const int b = std::countr_zero(kings);
        v += kingsquare[C == BLACK ? b : 31 - b];
        near |= nextto[b];
        within2 |= twoaway[b];
    }
    return {v, near, within2 & ~near};
}

// The two corner rules that want no king of ours at all: the enemy's king
// presses our men on 21 and 25, or holds the man on 28 in the single corner.
template <int C>
int kingless(const position& p) {
    using V = view<C>;
    const uint32_t own = V::men(p), enemy = V::enemymen(p), ek = V::enemykings(p);
    const bool pressure = all(own, V::sqs(21, 25)) && all(enemy, V::sq(30)) && (ek & V::sqs(14, 15, 17, 18));
    const bool held = all(enemy, V::sq(31)) && !(enemy & V::sq(28)) && all(ek, V::sq(19)) && !(own & V::sq(20)) &&
                      all(own, V::sq(28));
    return -W.kingpressure * static_cast<int>(pressure) - W.kingdoublecornerfree * static_cast<int>(held);
}

// Kings of ours that the enemy's men have shut in a corner, or that a
// lone enemy king holds at bay. Returns the value for side C.
template <int C>
int trapped(const position& p, const piececount& c, kingside k) {
    using V = view<C>;
    const uint32_t own = V::men(p), enemy = V::enemymen(p), ek = V::enemykings(p);
    const uint32_t men = p.blackmen | p.whitemen;
    const uint32_t empty = ~occupied(p);
    const int owncount = V::kingcount(c);
    // Every rule wants a free king of ours in the far corners, or no king
    // of ours at all.
    if (!(k.free & V::sqs(22, 25, 28, 29, 30, 31, 32))) return owncount == 0 ? kingless<C>(p) : 0;
    int v = 0;
    auto writeoff = [&](uint32_t kings) {
        k.nfree -= count(k.free & kings);
        k.free &= ~kings;
    };
    if (all(k.free, V::sq(29)) && all(enemy, V::sq(30)) && all(empty, V::sq(21))) {
        v -= W.kingtrapped;
        writeoff(V::sq(29));
    }
    if ((k.free & V::sqs(25, 29)) && all(men, V::sq(21)) && all(enemy, V::sqs(26, 30)) && all(empty, V::sq(17))) {
        // One of the two kings is lost, however many stand there.
        v -= W.kingcornered;
        --k.nfree;
        k.free &= ~V::sqs(25, 29);
    }
    if (all(k.free, V::sq(31)) && all(enemy, V::sqs(30, 32)) && all(empty, V::sq(23))) writeoff(V::sq(31));
    if (all(k.free, V::sq(30)) &&
        ((all(enemy, V::sqs(29, 31)) && all(empty, V::sq(22))) || all(enemy, V::sqs(21, 25))))
        writeoff(V::sq(30));
    if (all(k.free, V::sq(32)) && all(enemy, V::sqs(28, 31))) {
        v -= W.kingsealed;
        writeoff(V::sq(32));
    }

    if (all(own, V::sq(21)) && all(enemy, V::sq(30))) {
        if (all(ek, V::sq(22)) && all(k.free, V::sq(29)) && all(own, V::sq(13))) {
            v -= W.kingtrappedbig;
            writeoff(V::sq(29));
        }
        const bool pressure = ek & V::sqs(14, 15, 17, 18);
        if (owncount == 1) {
            if ((k.free & V::sqs(22, 25, 29)) && pressure) {
                v -= W.kingsingle;
                --k.nfree;
                k.free &= ~V::sqs(22, 25, 29);
            }
        } else if (owncount == 0 && all(own, V::sq(25)) && pressure) {
            v -= W.kingpressure;
        }
    }
    if (all(enemy, V::sq(31)) && !(enemy & V::sq(28))) {
        const bool held = all(ek, V::sq(19)) && !(own & V::sq(20));
        if (owncount == 1) {
            if ((k.free & V::sqs(28, 32)) && held) {
                v -= W.kingdoublecorner;
                --k.nfree;
                k.free &= ~V::sqs(28, 32);
            }
        } else if (owncount == 0 && all(own, V::sq(28)) && held) {
            v -= W.kingdoublecornerfree;
        }
    }
    return v;
}

template <int C>
int backguard(const position& p) {
    return C == BLACK ? evaltables.backguardblack[p.blackmen & 0xff] : evaltables.backguardwhite[p.whitemen >> 24];
}

// Only our kings are free and the enemy has no runaway: the back guard
// decides whether the kings can go hunting.
template <int C>
int solekings(const position& p, int nown, int nenemy, int enemyrunaways) {
    using V = view<C>;
    if (nown <= 0 || nenemy != 0 || enemyrunaways != 0) return 0;
    int v = backguard<C>(p) + W.kingonly;
    if (V::kings(p) & V::m(0x06ffffff)) v += W.kingonlyfree;
    return v;
}

// An edge man that can only step next to our king, which then takes it:
// the man, the square it would step to and where the king lands.
struct freeze {
    uint32_t man, to, landing;
};
struct hold {
    uint32_t king;
    freeze first, second;
};

template <int C>
int frozenedgemen(const position& p) {
    using V = view<C>;
    static constexpr hold HOLDS[] = {
        {V::sq(11), {V::sq(12), V::sq(8), V::sq(4)}, {V::sq(20), V::sq(16), V::sq(20)}},
        {V::sq(14), {V::sq(13), V::sq(9), V::sq(5)}, {V::sq(21), V::sq(17), V::sq(21)}},
        {V::sq(19), {V::sq(20), V::sq(16), V::sq(12)}, {V::sq(28), V::sq(24), V::sq(28)}},
        {V::sq(22), {V::sq(21), V::sq(17), V::sq(13)}, {V::sq(29), V::sq(25), V::sq(29)}},
    };
    const uint32_t kings = V::kings(p), em = V::enemymen(p);
    if (!(kings & V::sqs(11, 14, 19, 22))) return 0;
    const uint32_t empty = ~occupied(p);
    const uint32_t landable = empty | (em & SIDEEDGE);
    auto frozen = [&](const freeze& f) {
        return static_cast<int>((em & f.man) && (empty & f.to) && (landable & f.landing));
    };
    int v = 0;
    for (const hold& h : HOLDS) {
        if (!(kings & h.king)) continue;
        const int n = frozen(h.first) + frozen(h.second);
        v += n == 2 ? W.kingholdtwo : n == 1 ? W.kingholdone : 0;
    }
    return v;
}

// How side C's kings bear on the enemy's men.
template <int C>
int kingmanside(const position& p, uint32_t enemyunbacked, const kingreach& r) {
    using V = view<C>;
    const uint32_t kings = V::kings(p), em = V::enemymen(p);
    if (!kings) return 0;
    int v = 0;
    if (all(kings, V::sq(26)) && all(em, V::sqs(17, 21, 22, 25)) && all(V::men(p), V::sq(13))) v += W.kingmanpattern;
    // A king right behind two enemy men on one diagonal, the far one off
    // the side edge.
    const uint32_t far = em & ~SIDEEDGE;
    const uint32_t behind = kings & V::m(0xffff0000) &
                            (V::upright(em & V::upright(far)) | V::upleft(em & V::upleft(far)));
    v += W.kingbehindpair * count(behind) - W.kingpairedge * count(behind & EDGE);
    v += W.kingnearloose * count(enemyunbacked & r.near) + W.kingfarloose * count(enemyunbacked & r.twosteps);
    return v;
}

// A side with a back gap and fewer free kings than the other.
inline int backgapvalue(int gapside, int other) {
    if (gapside < other) return W.backgap;
    if (gapside == other) return W.backgapeven;
    return 0;
}

inline void kingterms(evalterms& t, const position& p, const piececount& c, freekings& f, const menstate& st) {
    const kingreach black = reach<BLACK>(p.blackkings), white = reach<WHITE>(p.whitekings);
    int king = black.placement - white.placement;
    king += trapped<BLACK>(p, c, kingside{f.nblack, f.black}) - trapped<WHITE>(p, c, kingside{f.nwhite, f.white});
    king += mobilitysection::mobilityterm(p, f.black, f.white);

    const bool blackcentre = p.blackkings & CENTRE8, whitecentre = p.whitekings & CENTRE8;
    if (blackcentre && !whitecentre && f.nblack >= f.nwhite) {
        king += W.kingcentre;
    } else if (whitecentre && !blackcentre && f.nblack <= f.nwhite) {
        king -= W.kingcentre;
    }
    king += solekings<BLACK>(p, f.nblack, f.nwhite, st.runawayswhite);
    king -= solekings<WHITE>(p, f.nwhite, f.nblack, st.runawaysblack);

    int kingman = kingmanside<BLACK>(p, st.unbackedwhite, black) - kingmanside<WHITE>(p, st.unbackedblack, white);
    if (st.backgapwhite) kingman += backgapvalue(f.nwhite, f.nblack);
    if (st.backgapblack) kingman -= backgapvalue(f.nblack, f.nwhite);
    if (st.n <= 10) {
        if (f.nwhite <= f.nblack) kingman += frozenedgemen<BLACK>(p);
        if (f.nblack <= f.nwhite) kingman -= frozenedgemen<WHITE>(p);
    }
    t.king += king;
    t.kingman += kingman;
}

}  // namespace vorn::kingsection
