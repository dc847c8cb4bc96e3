// Building the evaluation's tables.
#include "eval/tables.h"

#include <mutex>

#include "board/moves.h"
#include "eval/backrank.h"
#include "eval/evaluation.h"
#include "eval/weights.h"

namespace vorn {

// Precomputes material, guard and back-rank scores so that the evaluation can look them up by
// piece counts or by a few bits of a men set. Everything here stays zero until initevaluation has
// run, so callers go through it or ensureevaluation before reading a table.
evaluationtables evaltables = {};

// Black has a men and b kings, white c men and d kings; positive results favour black.
int materialentry(int a, int b, int c, int d) {
    const evalweightlist& w = evalweights;
    const int total = (a + c) * w.manvalue + (b + d) * w.kingvalue;
    // An empty board would otherwise divide by zero below.
    if (total == 0) return 0;
    const int diff = (a * w.manvalue + b * w.kingvalue) - (c * w.manvalue + d * w.kingvalue);
    // The side ahead gains more the less material is left.
    int u = diff + (10 * w.tradedown * diff) / total;
    const int r = (w.manvalue * w.tradedown) / 230;
    if (u <= -w.manvalue) u += r;
    if (u >= w.manvalue) u -= r;
    const int n = a + b + c + d;
    const int nb = a + b;
    if (n == 9) {
        if (nb == 4) u -= w.fourfive;
        if (nb == 5) u += w.fourfive;
    } else if (n == 11) {
        if (nb == 5) u -= w.fivesix;
        if (nb == 6) u += w.fivesix;
    } else if ((n == 10 && nb == 5) || (n == 12 && nb == 6)) {
        // Equal piece counts: c - a is how many kings black has more.
        const int surplus = n == 10 ? w.kingsurplusfive : w.kingsurplussix;
        // With equal totals, a + b = c + d, so c - a equals b - d. Three men and two kings against
        // five men gives 5 - 3 = 2, and black earns the surplus.
        if (c - a >= 2) u += surplus;
        if (c - a <= -2) u -= surplus;
    }
    return u;
}

namespace {

void buildmaterial() {
    // The index is a base-13 number with digits a, b, c, d: counts 1, 0, 0, 2 land at 2197 + 2 =
    // 2199. Readers must use the same order.
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b)
            for (int c = 0; c <= 12; ++c)
                for (int d = 0; d <= 12; ++d)
                    evaltables.materialtable[((a * 13 + b) * 13 + c) * 13 + d] =
                        static_cast<int16_t>(materialentry(a, b, c, d));
}

// The guard formations that keep kings out in the endings: the back row
// 1-2-3, with 6 or 7 behind it, both, or the bridge 2-3-5-7.
int backguard(uint32_t i, uint32_t row, uint32_t plus6, uint32_t plus7, uint32_t full, uint32_t bridge) {
    const evalweightlist& w = evalweights;
    int v = 0;
    // Order matters: each fuller formation overwrites the value before it, while the bridge can
    // only raise it.
    if ((i & row) == row) v = w.guardrow;
    if ((i & plus6) == plus6 || (i & plus7) == plus7) v = w.guardrowplus;
    if ((i & full) == full) v = w.guardfull;
    if ((i & bridge) == bridge && v < w.guardbridge) v = w.guardbridge;
    return v;
}

void buildbackguard() {
    for (uint32_t i = 0; i < 256; ++i) {
        evaltables.backguardblack[i] = static_cast<int8_t>(backguard(i, 0x0e, 0x4e, 0x2e, 0x6e, 0xa6));
        // White's masks are black's with the eight bits reversed, 0x0e becoming 0x70, because
        // white's index is the top byte of its men.
        evaltables.backguardwhite[i] = static_cast<int8_t>(backguard(i, 0x70, 0x72, 0x74, 0x76, 0x65));
    }
}

void buildbackrank() {
    for (uint32_t i = 0; i < 4096; ++i) {
        evaltables.backrankblack[i] = static_cast<int8_t>(backranksource(i));
        evaltables.backrankwhite[i] = static_cast<int8_t>(backranksource(reverselow(i, 12)));
    }
}

}  // namespace

void initevaluation() {
    // The tables follow from constants alone: the first call builds them,
    // on whichever thread it comes; a call meanwhile waits for it, and every
    // later one returns at once.
    static std::once_flag built;
    std::call_once(built, [] {
        buildmaterial();
        buildbackguard();
        buildbackrank();
    });
}


}  // namespace vorn
