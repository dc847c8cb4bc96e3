// The evaluation entry: database probe, material, the lazy stages, trapped
// kings and the back rank; and the value of a won database position.
#include "eval/evaluation.h"

#include "db/distancelookup.h"
#include "db/lookup.h"
#include "eval/bits.h"
#include "eval/learned/learnedeval.h"
#include "eval/positional.h"
#include "eval/tables.h"

namespace vorn {

using namespace evalbits;

namespace {

// Men further up the board are nearer a king: 2, 6 and 10 for rows 1-2,
// 3-4 and 5-6 of the side's own direction.
template <int C>
int advancement(uint32_t men) {
    using V = view<C>;
    return 2 * count(men & V::m(0x00000ff0)) + 6 * count(men & V::m(0x000ff000)) +
           10 * count(men & V::m(0x0ff00000));
}

template <int C>
int dbwin(const position& p, const piececount& c) {
    using W = view<C>;
    using L = view<C ^ 3>;
    const int wmen = W::mencount(c), wkings = W::kingcount(c);
    const int lpieces = L::mencount(c) + L::kingcount(c);
    int v = 1200 + 100 * wmen + 140 * wkings - 300 * lpieces + count(W::kings(p) & CENTRE8) +
            count(L::kings(p) & EDGE);
    if (wmen) v += advancement<C>(W::men(p));
    if (wmen + wkings == lpieces && L::mencount(c)) v += advancement<C ^ 3>(L::men(p));
    if (wmen == 1 && wmen + wkings == lpieces + 1) {
        // The defender's kings in front of the last man stop it.
        const uint32_t man = W::men(p);
        const uint32_t one = W::ahead(man);
        uint32_t k = L::kings(p) & (man | one | W::ahead(one));
        if (k) {
            v -= 10 * count(k);
            for (int i = 0; i < 3; ++i) k |= neighbours(k);
            v -= 3 * count(L::kings(p) & k);
        }
    }
    return v;
}

// Writes off the kings of mask in free.
void writeoffblack(freekings& f, uint32_t kings) {
    f.nblack -= count(kings);
    f.black &= ~kings;
}
void writeoffwhite(freekings& f, uint32_t kings) {
    f.nwhite -= count(kings);
    f.white &= ~kings;
}

}  // namespace

int dbwinvalue(const position& p, const piececount& c) { return p.color == BLACK ? dbwin<BLACK>(p, c) : dbwin<WHITE>(p, c); }

int selftrap(const position& p, const piececount& c, freekings& f) {
    f = freekings{c.bk, c.wk, p.blackkings, p.whitekings};
    const uint32_t bm = p.blackmen, bk = p.blackkings, wm = p.whitemen, wk = p.whitekings;
    // Only kings in the corners can be shut in by their own men.
    if (!(wk & sqs(1, 2, 3, 4, 5, 8)) && !(bk & sqs(25, 28, 29, 30, 31, 32))) return 0;
    const uint32_t empty = ~(bm | bk | wm | wk);
    int s = 0;
    // A king in the back row walled in by the enemy's bridge and its own men.
    if (all(wk, sq(2)) && all(bm, sqs(1, 3)) && all(wm, sqs(6, 7, 10))) {
        s += 460;
        writeoffwhite(f, sq(2));
    }
    if (all(wk, sq(3)) && all(bm, sqs(2, 4)) && all(wm, sqs(7, 8, 11))) {
        s += 460;
        writeoffwhite(f, sq(3));
    }
    if (all(bk, sq(31)) && all(wm, sqs(30, 32)) && all(bm, sqs(23, 26, 27))) {
        s -= 460;
        writeoffblack(f, sq(31));
    }
    if (all(bk, sq(30)) && all(wm, sqs(29, 31)) && all(bm, sqs(22, 25, 26))) {
        s -= 460;
        writeoffblack(f, sq(30));
    }
    // A king in the double corner blocked by its own men.
    if (all(bk, sq(29)) && all(wm, sq(30))) {
        if (all(bm, sqs(21, 25))) {
            s -= 400;
            writeoffblack(f, sq(29));
        } else if (all(bm, sq(22))) {
            s -= 200;
            writeoffblack(f, sq(29));
        }
    }
    if (all(bk, sq(25)) && all(wm, sq(30)) && all(bm, sq(22))) {
        s -= 200;
        writeoffblack(f, sq(25));
    }
    if (all(wk, sq(4)) && all(bm, sq(3))) {
        if (all(wm, sqs(8, 12))) {
            s += 400;
            writeoffwhite(f, sq(4));
        } else if (all(wm, sq(11))) {
            s += 200;
            writeoffwhite(f, sq(4));
        }
    }
    if (all(wk, sq(8)) && all(bm, sq(3)) && all(wm, sq(11))) {
        s += 200;
        writeoffwhite(f, sq(8));
    }
    // Kings in the single corner behind their own pieces.
    if (all(wm, sq(31))) {
        if (all(bm | bk, sqs(24, 27, 28, 32))) {
            s -= 600;
            writeoffblack(f, bk & sqs(28, 32));
        } else if (all(bk, sq(32)) && all(bm, sq(28))) {
            if (all(wk, sq(23))) {
                s -= 200;
                writeoffblack(f, sq(32));
            } else if (all(empty, sq(24)) && !(bm & sq(20))) {
                s -= 60;
                writeoffblack(f, sq(32));
            }
        }
    }
    if (all(bm, sq(2))) {
        if (all(wm | wk, sqs(1, 5, 6, 9))) {
            s += 600;
            writeoffwhite(f, wk & sqs(1, 5));
        } else if (all(wk, sq(1)) && all(wm, sq(5))) {
            if (all(bk, sq(10))) {
                s += 200;
                writeoffwhite(f, sq(1));
            } else if (all(empty, sq(9)) && !(wm & sq(13))) {
                s += 60;
                writeoffwhite(f, sq(1));
            }
        }
    }
    return p.color == BLACK ? s : -s;
}

namespace {

// 2 * (e / 4), truncating: even, and rounded toward zero.
constexpr int finish(int e) { return 2 * (e / 4); }

bool outside(int e, int bound, int margin) {
    const int h = e / 2;
    return h > bound + margin + 1 || h < bound - margin;
}

}  // namespace

namespace {

// Past the material stage: trapped kings and the back rank, then the
// positional terms, all inlined into one function.
[[gnu::flatten, gnu::noinline]] int laterstages(const position& p, const piececount& c, int bound, int sign, int m) {
    evalterms terms = {};
    freekings free;
    terms.material = m;
    terms.selftrap = selftrap(p, c, free);
    terms.backrank =
        sign * (evaltables.backrankblack[p.blackmen & 0xfff] - evaltables.backrankwhite[p.whitemen >> 20]);
    int e = m + terms.selftrap + terms.backrank;
    if (outside(e, bound, 100)) return finish(e);

    int drawish = 0;
    e += positionalsection::positionalterms(terms, p, c, free, drawish);
    if (drawish) e /= 2;
    return finish(e);
}

}  // namespace

namespace {

// The databases' score of p where they cover it and know its value.
[[gnu::always_inline]] inline bool databasescore(const position& p, const piececount& c, int noprobe, int dblimit,
                                                 int& score) {
    if (noprobe || c.bm + c.bk + c.wm + c.wk > dblimit || dbnotstored(p)) return false;
    switch (dblookup(p, 1, c)) {
        case DB_DRAW:
            score = 0;
            return true;
        case DB_WIN:
            score = dbwinvalue(p, c) - dbdistancecost(p, 1);
            return true;
        case DB_LOSS: {
            position q = p;
            q.color ^= 3;
            score = dbdistancecost(p, 1) - dbwinvalue(q, c);
            return true;
        }
        default:
            return false;
    }
}

// The hand-tuned evaluation: material first, the later stages only where
// the material leaves the score near the bound.
[[gnu::always_inline]] inline int handtuned(const position& p, const piececount& c, int bound) {
    const int sign = p.color == BLACK ? 1 : -1;
    const int m = sign * evaltables.materialtable[materialindex(c)];
    if (outside(m, bound, 200)) return finish(m);
    return laterstages(p, c, bound, sign, m);
}

}  // namespace

int evaluation(const position& p, const piececount& c, int bound, int noprobe, int dblimit) {
    int score = 0;
    if (databasescore(p, c, noprobe, dblimit, score)) return score;
    // The Evaluation setting chose the learned weights: they have no lazy
    // stages, the search gets their full value.
    if (evalchoice.learned) return learnedevaluation(p, c);
    return handtuned(p, c, bound);
}

int evaluationwith(int choice, const position& p, const piececount& c, int bound, int noprobe, int dblimit) {
    int score = 0;
    if (databasescore(p, c, noprobe, dblimit, score)) return score;
    if (choice == 1 && learnedweightsloaded()) return learnedvalue(evalchoice.table.data(), p, c);
    return handtuned(p, c, bound);
}

}  // namespace vorn
