// Position indexing of the endgame databases.
//
// A slice numbers its positions as a mixed-radix number of four digits: the
// black men, the white men, the black kings and the white kings, each a
// combination ranked in co-lexicographic order (the set of squares
// s1 < s2 < ... has rank C(s1, 1) + C(s2, 2) + ...). Men are ranked among all
// 32 squares, offset so that the first set whose most advanced man stands on
// the slice's leading rank gets 0; white men are ranked from white's side
// (square 31 - bit). Kings are ranked among the squares the men leave free,
// black kings first, then white kings among the squares left after them.
#include "db/positionindex.h"

namespace vorn {
namespace {

// Rank of a set among the combinations of its size (bits as squares).
uint32_t combinationrank(uint32_t set) {
    uint32_t rank = 0;
    for (int j = 1; set != 0; ++j, set &= set - 1) rank += BINOMIAL[std::countr_zero(set)][j];
    return rank;
}

// The same for kings: each square reduced by the occupied squares below it.
uint32_t reducedrank(uint32_t set, uint32_t below) {
    uint32_t rank = 0;
    for (int j = 1; set != 0; ++j, set &= set - 1) {
        const int bit = std::countr_zero(set);
        const int reduced = bit - std::popcount(below & ((1u << bit) - 1));
        rank += BINOMIAL[reduced][j];
    }
    return rank;
}

// The set of `count` squares among 0..31 with the given rank, or false when
// the rank is beyond C(32, count).
bool combinationofrank(uint32_t rank, int count, uint32_t& set) {
    set = 0;
    int top = 31;
    for (int j = count; j >= 1; --j) {
        while (top >= j - 1 && BINOMIAL[top][j] > rank) --top;
        if (top < j - 1) return false;
        rank -= BINOMIAL[top][j];
        set |= 1u << top;
        --top;
    }
    return rank == 0;
}

// The set whose squares are the given reduced squares among the free ones:
// reduced square r is the r-th (from 0) free square.
uint32_t expandreduced(uint32_t reduced, uint32_t free) {
    uint32_t set = 0;
    int passed = 0;
    for (uint32_t f = free; f != 0 && reduced != 0; f &= f - 1, ++passed) {
        if (reduced & (1u << passed)) {
            set |= f & (0u - f);
            reduced &= ~(1u << passed);
        }
    }
    return reduced == 0 ? set : 0xffffffffu;
}

uint32_t menrange(int count, int rank) {
    return count > 0 ? BINOMIAL[4 * rank + 4][count] - BINOMIAL[4 * rank][count] : 1;
}
uint32_t menoffset(int count, int rank) { return rank > 0 ? BINOMIAL[4 * rank][count] : 0; }
uint32_t kingrange(int free, int count) { return count > 0 ? BINOMIAL[free][count] : 1; }

}  // namespace

uint32_t slicesize(const slicekey& k) {
    return menrange(k.bm, k.bmrank) * menrange(k.wm, k.wmrank) * kingrange(32 - k.bm - k.wm, k.bk) *
           kingrange(32 - k.bm - k.wm - k.bk, k.wk);
}

uint32_t positionindex(const position& p, const slicekey& k) {
    const uint32_t men = p.blackmen | p.whitemen;
    const uint32_t bm = combinationrank(p.blackmen) - menoffset(k.bm, k.bmrank);
    const uint32_t wm = combinationrank(reversebits(p.whitemen)) - menoffset(k.wm, k.wmrank);
    const uint32_t bk = reducedrank(p.blackkings, men);
    const uint32_t wk = reducedrank(p.whitekings, men | p.blackkings);
    const uint32_t bmrange = menrange(k.bm, k.bmrank);
    const uint32_t wmrange = menrange(k.wm, k.wmrank);
    const uint32_t bkrange = kingrange(32 - k.bm - k.wm, k.bk);
    return bm + bmrange * (wm + wmrange * (bk + bkrange * wk));
}

bool positionfromindex(const slicekey& k, uint32_t index, position& p) {
    if (!isslicekeyinrange(k) || index >= slicesize(k)) return false;
    const uint32_t bmrange = menrange(k.bm, k.bmrank);
    const uint32_t wmrange = menrange(k.wm, k.wmrank);
    const uint32_t bkrange = kingrange(32 - k.bm - k.wm, k.bk);
    const uint32_t bm = index % bmrange;
    index /= bmrange;
    const uint32_t wm = index % wmrange;
    index /= wmrange;
    const uint32_t bk = index % bkrange;
    const uint32_t wk = index / bkrange;

    uint32_t blackmen = 0, whitemen = 0, blackreduced = 0, whitereduced = 0;
    if (!combinationofrank(bm + menoffset(k.bm, k.bmrank), k.bm, blackmen)) return false;
    if (!combinationofrank(wm + menoffset(k.wm, k.wmrank), k.wm, whitemen)) return false;
    whitemen = reversebits(whitemen);
    if ((blackmen & whitemen) != 0) return false;
    if (!combinationofrank(bk, k.bk, blackreduced)) return false;
    if (!combinationofrank(wk, k.wk, whitereduced)) return false;
    const uint32_t men = blackmen | whitemen;
    const uint32_t blackkings = expandreduced(blackreduced, ~men);
    if (blackkings == 0xffffffffu) return false;
    const uint32_t whitekings = expandreduced(whitereduced, ~(men | blackkings));
    if (whitekings == 0xffffffffu) return false;
    p = position{blackmen, blackkings, whitemen, whitekings, k.side == 0 ? BLACK : WHITE};
    return true;
}

}  // namespace vorn
