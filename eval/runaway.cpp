// Men with a free run to the crowning row, the back-gap patterns, and the
// compensation for a side whose runaway or back guard makes up for material.
#include "eval/bits.h"
#include "eval/tables.h"
#include "eval/terms.h"
#include "eval/weights.h"

namespace vorn {

using namespace evalbits;

namespace {

constexpr const evalweightlist& W = evalweights;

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
    runaway r = {};
    auto free = [&](int value) {
        r.value += value;
        ++r.count;
    };

    if (all(own, V::sq(28)) && all(empty, V::sq(32))) free(t6);
    if (all(own, V::sq(27)) && (empty & V::sqs(31, 32))) free(t6);
    if (all(own, V::sq(26)) && (empty & V::sqs(30, 31))) free(t6);
    if (all(own, V::sq(25))) {
        if (!(enemy & V::sq(30))) {
            free(t6);
        } else if (all(empty, V::sq(29)) && all(own, V::sq(21)) && !(enemy & V::sq(26)) &&
                   !(ek & V::m(0xecece000))) {
            // Past the man on 30 unless it can race back in time from 31.
            if (!(enemy & V::sq(31))) {
                free(t6);
            } else {
                r.race += W.runawayrace;
            }
        }
    }
    if (all(own, V::sq(24)) && !(ep & V::sqs(28, 32))) free(t5);
    if (all(own, V::sq(23)) && (!(ep & V::sqs(27, 31, 32)) || !(ep & V::sqs(26, 30, 31)))) free(t5);
    if (all(own, V::sqs(20, 23)) && V::tomove(p) && all(enemy, V::sq(31)) && all(empty, V::sqs(24, 27, 32)) &&
        !(all(empty, V::sq(15)) && all(own, V::sq(19))))
        free(t5);
    if (all(own, V::sq(22)) && (!(ep & V::sqs(25, 29, 30)) || !(ep & V::sqs(26, 30, 31)) ||
                                (all(empty, V::sqs(25, 26, 29, 31)) && all(own, V::sq(21)))))
        free(t5);
    if (all(own, V::sq(21)) && !(ep & V::sqs(25, 29, 30)) && !(ek & V::sq(22))) free(t5);
    if (all(own, V::sq(20)) && !(ep & V::sqs(24, 27, 28, 31, 32)) && !(ek & V::sq(19))) r.value += t4;
    if (all(own, V::sq(19)) && !(ep & V::sqs(23, 24, 26, 27, 28, 30, 31, 32))) r.value += t4;
    if (all(own, V::sq(18)) && !(ep & V::sqs(22, 23, 25, 26, 27, 29, 30, 31, 32))) r.value += t4;
    if (all(own, V::sq(17)) && !(ep & V::sqs(21, 22, 25, 26, 29, 30, 31))) r.value += t4;

    // Back gaps: two enemy men with a hole between them on the back row; the
    // man in front of the hole is loose, and a neighbour that can slip past
    // is a runaway.
    if (all(own, V::sq(23)) && all(enemy, V::sqs(30, 32)) && all(empty, V::sq(31))) {
        r.loose |= V::sq(23);
        r.backgap = 1;
        if (all(own, V::sq(24)) && all(empty, V::sqs(27, 28))) r.value += t5;
        if (all(own, V::sq(22)) && all(empty, V::sqs(25, 26))) r.value += t5;
    }
    if (all(own, V::sq(22)) && all(enemy, V::sqs(29, 31)) && all(empty, V::sq(30))) {
        r.loose |= V::sq(22);
        r.backgap = 1;
        if (all(own, V::sq(23)) && all(empty, V::sqs(26, 27))) r.value += t5;
        if (all(own, V::sq(21)) && all(empty, V::sq(25))) r.value += t5;
    }
    return r;
}

static_assert(sqs(13, 14, 15, 17, 18, 21, 22, 23, 25, 26, 29, 30, 31) == 0xecece000);
static_assert(flip(0xecece000) == 0x00073737);

}  // namespace

void runawayterms(evalterms& t, const position& p, menstate& st) {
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

void compensationterm(evalterms& t, const position& p, const piececount& c, const menstate& st) {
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

}  // namespace vorn
