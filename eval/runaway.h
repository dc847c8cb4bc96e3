// Men with a free run to the crowning row, the back-gap patterns, and the
// compensation for a side whose runaway or back guard makes up for material.
#pragma once

#include "eval/bits.h"
#include "eval/tables.h"
#include "eval/terms.h"
#include "eval/weights.h"

namespace vorn::runawaysection {

using namespace evalbits;

inline constexpr const evalweightlist& W = evalweights;

struct runaway {
    int value;
    int count;
    int race;
    int backgap;
    uint32_t loose;  // men the back gaps leave unbacked
};

// A runaway is worth more the more men are on the board: with many men the
// tempo weight is strongly negative. T6, T5, T4 are the values of a free man
// on the sixth, fifth and fourth row of its side.
template <int C>
runaway runawayside(const position& p, int tempo) {
    using V = view<C>;
    const uint32_t own = V::men(p);
    const uint32_t enemy = V::enemymen(p);
    const uint32_t ek = V::enemykings(p);
    const uint32_t ep = enemy | ek;
    const uint32_t empty = ~occupied(p);
    const int t6 = W.runawayrow6 - 6 * tempo;
    const int t5 = W.runawayrow5 - 5 * tempo;
    const int t4 = W.runawayrow4 - 4 * tempo;
    // Each rule is a product of 0/1 conditions, without branches.
    auto on = [](uint32_t set, uint32_t squares) { return static_cast<int>((set & squares) == squares); };
    auto none = [](uint32_t set, uint32_t squares) { return static_cast<int>((set & squares) == 0); };
    auto some = [](uint32_t set, uint32_t squares) { return static_cast<int>((set & squares) != 0); };

    runaway r = {};
    // The rules by the row the man stands on; most positions have men on
    // few of these rows.
    const bool row6 = own & V::sqs(25, 26, 27, 28);
    const bool row5 = own & V::sqs(21, 22, 23, 24);
    const bool row4 = own & V::sqs(17, 18, 19, 20);
    if (!(row4 | row5 | row6)) return r;
    int six = 0, five = 0, four = 0, race = 0;
    if (row6) {
        const int r1 = on(own, V::sq(28)) & on(empty, V::sq(32));
        const int r2 = on(own, V::sq(27)) & some(empty, V::sqs(31, 32));
        const int r3 = on(own, V::sq(26)) & some(empty, V::sqs(30, 31));
        const int man25 = on(own, V::sq(25));
        const int r4 = man25 & none(enemy, V::sq(30));
        // Past the man on 30, unless it can race back in time from 31.
        const int past30 = man25 & (r4 ^ 1) & on(empty, V::sq(29)) & on(own, V::sq(21)) & none(enemy, V::sq(26)) &
                           none(ek, V::m(0xecece000));
        const int r4free = past30 & none(enemy, V::sq(31));
        const int r4race = past30 & (r4free ^ 1);
        six = r1 + r2 + r3 + r4 + r4free;
        race = r4race;
    }
    int g1 = 0, g2 = 0, gapextra = 0;
    if (row5) {
        const int r5 = on(own, V::sq(24)) & none(ep, V::sqs(28, 32));
        const int r6 = on(own, V::sq(23)) & (none(ep, V::sqs(27, 31, 32)) | none(ep, V::sqs(26, 30, 31)));
        const int r7 = on(own, V::sqs(20, 23)) & static_cast<int>(V::tomove(p)) & on(enemy, V::sq(31)) &
                       on(empty, V::sqs(24, 27, 32)) & ((on(empty, V::sq(15)) & on(own, V::sq(19))) ^ 1);
        const int r8 = on(own, V::sq(22)) & (none(ep, V::sqs(25, 29, 30)) | none(ep, V::sqs(26, 30, 31)) |
                                             (on(empty, V::sqs(25, 26, 29, 31)) & on(own, V::sq(21))));
        const int r9 = on(own, V::sq(21)) & none(ep, V::sqs(25, 29, 30)) & none(ek, V::sq(22));
        five = r5 + r6 + r7 + r8 + r9;

        // Back gaps: two enemy men with a hole between them on the back row; the
        // man in front of the hole is loose, and a neighbour that can slip past
        // is a runaway.
        g1 = on(own, V::sq(23)) & on(enemy, V::sqs(30, 32)) & on(empty, V::sq(31));
        const int g1extra =
            g1 * ((on(own, V::sq(24)) & on(empty, V::sqs(27, 28))) + (on(own, V::sq(22)) & on(empty, V::sqs(25, 26))));
        g2 = on(own, V::sq(22)) & on(enemy, V::sqs(29, 31)) & on(empty, V::sq(30));
        const int g2extra =
            g2 * ((on(own, V::sq(23)) & on(empty, V::sqs(26, 27))) + (on(own, V::sq(21)) & on(empty, V::sq(25))));
        gapextra = g1extra + g2extra;
    }
    if (row4) {
        const int r10 = on(own, V::sq(20)) & none(ep, V::sqs(24, 27, 28, 31, 32)) & none(ek, V::sq(19));
        const int r11 = on(own, V::sq(19)) & none(ep, V::sqs(23, 24, 26, 27, 28, 30, 31, 32));
        const int r12 = on(own, V::sq(18)) & none(ep, V::sqs(22, 23, 25, 26, 27, 29, 30, 31, 32));
        const int r13 = on(own, V::sq(17)) & none(ep, V::sqs(21, 22, 25, 26, 29, 30, 31));
        four = r10 + r11 + r12 + r13;
    }

    r.count = six + five;
    r.value = t6 * six + t5 * (five + gapextra) + t4 * four;
    r.race = W.runawayrace * race;
    r.backgap = g1 | g2;
    r.loose = (V::sq(23) & (0u - static_cast<uint32_t>(g1))) | (V::sq(22) & (0u - static_cast<uint32_t>(g2)));
    return r;
}

static_assert(sqs(13, 14, 15, 17, 18, 21, 22, 23, 25, 26, 29, 30, 31) == 0xecece000);
static_assert(flip(0xecece000) == 0x00073737);

inline void runawayterms(evalterms& t, const position& p, menstate& st) {
    const int tempo = tempoweight[st.nmen];
    const runaway b = runawayside<BLACK>(p, tempo);
    const runaway w = runawayside<WHITE>(p, tempo);
    t.runaway += b.value - w.value;
    st.runawaysblack = b.count;
    st.runawayswhite = w.count;
    st.backgapblack = b.backgap;
    st.backgapwhite = w.backgap;
    st.unbackedblack |= b.loose;
    st.unbackedwhite |= w.loose;
    st.race += b.race - w.race;
}

inline void compensationterm(evalterms& t, const position& p, const piececount& c, const menstate& st) {
    const bool guardblack = evaltables.backguardblack[p.blackmen & 0xff] != 0;
    const bool guardwhite = evaltables.backguardwhite[p.whitemen >> 24] != 0;
    int v = 0;
    // Only one side has a runaway, and its back guard still keeps the
    // enemy's men from crowning: worth most of a man.
    if (c.bm == c.wm && c.bm < 8) {
        if (st.runawaysblack == 0 && st.runawayswhite != 0 && guardwhite) v -= W.runawayguard;
        if (st.runawaysblack != 0 && st.runawayswhite == 0 && guardblack) v += W.runawayguard;
    }
    // A man down, but guarded and with the better runaways.
    if (c.wm == c.bm - 1 && st.nmen > 12 && guardwhite && t.runaway < 0) v -= W.manbehind;
    if (c.bm == c.wm - 1 && st.nmen > 12 && guardblack && t.runaway > 0) v += W.manbehind;
    t.compensation += v;
}

}  // namespace vorn::runawaysection
