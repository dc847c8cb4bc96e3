// Speed of the static evaluation.
//
// The positions come from games the evaluation plays against itself (each
// side takes the move with the best static score after it, with a little
// noise), so they look like real play: men-only middle games and endings with
// kings. Each is evaluated with a bound next to its own score, so that no
// lazy stage cuts it short.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/tables.h"
#include "eval/terms.h"

namespace vorn {
namespace {

struct sample {
    position p;
    piececount c;
    int bound;
};

struct samples {
    std::vector<sample> menonly;
    std::vector<sample> withkings;
};

// The bound that lets every stage run, or false when none does.
bool fullbound(const position& p, const piececount& c, int& bound) {
    const int sign = p.color == BLACK ? 1 : -1;
    const int m = sign * evaltables.materialtable[materialindex(c)];
    freekings f;
    const int cheap = m + selftrap(p, c, f) +
                      sign * (evaltables.backrankblack[p.blackmen & 0xfff] - evaltables.backrankwhite[p.whitemen >> 20]);
    bound = cheap / 2;
    return m / 2 <= bound + 201 && m / 2 >= bound - 200;
}

const samples& benchpositions() {
    static const samples s = [] {
        initevaluation();
        samples out;
        std::mt19937 rng(4711);
        for (int game = 0; game < 400 && (out.menonly.size() < 300 || out.withkings.size() < 300); ++game) {
            position p = startposition();
            for (int ply = 0; ply < 160; ++ply) {
                movelist list;
                int n = generatecaptures(p, list, NOHASHMOVE);
                if (n == 0) n = generatemoves(nullptr, p, list, NOHASHMOVE, 0);
                if (n == 0) break;
                int best = 0, bestscore = -100000;
                for (int i = 0; i < n; ++i) {
                    const position q = aftermove(p, list.moves[i]);
                    const int noise = ply < 6 ? 200 : 12;
                    const int score = -evaluation(q, countpieces(q), 0, 1, 0) + static_cast<int>(rng() % noise);
                    if (score > bestscore) {
                        bestscore = score;
                        best = i;
                    }
                }
                makemove(p, list.moves[best]);
                if (ply % 7 != 3) continue;
                sample x{p, countpieces(p), 0};
                if (!fullbound(p, x.c, x.bound)) continue;
                std::vector<sample>& into = (x.c.bk + x.c.wk) ? out.withkings : out.menonly;
                if (into.size() < 300) into.push_back(x);
            }
        }
        return out;
    }();
    return s;
}

void runevaluations(benchmark::State& state, const std::vector<sample>& set) {
    int64_t total = 0;
    for (auto _ : state) {
        for (const sample& x : set) total += evaluation(x.p, x.c, x.bound, 1, 0);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
    state.counters["positions"] = static_cast<double>(set.size());
}

void BM_EvaluationMenOnly(benchmark::State& state) { runevaluations(state, benchpositions().menonly); }
BENCHMARK(BM_EvaluationMenOnly);

void BM_EvaluationWithKings(benchmark::State& state) { runevaluations(state, benchpositions().withkings); }
BENCHMARK(BM_EvaluationWithKings);

void BM_EvaluationAll(benchmark::State& state) {
    std::vector<sample> all = benchpositions().menonly;
    all.insert(all.end(), benchpositions().withkings.begin(), benchpositions().withkings.end());
    runevaluations(state, all);
}
BENCHMARK(BM_EvaluationAll);

// The king section alone, on the same positions with kings, with what the
// men section hands it prepared beforehand: its share of the full
// evaluation is this time over BM_EvaluationWithKings.
void BM_KingSection(benchmark::State& state) {
    struct prepared {
        position p;
        piececount c;
        freekings f;
        menstate st;
    };
    std::vector<prepared> set;
    for (const sample& x : benchpositions().withkings) {
        prepared q{x.p, x.c, {}, {}};
        selftrap(x.p, x.c, q.f);
        q.st.n = x.c.bm + x.c.bk + x.c.wm + x.c.wk;
        q.st.nmen = x.c.bm + x.c.wm;
        evalterms t = {};
        if (q.st.nmen) {
            menterms(t, x.p, x.c, q.st);
            runawayterms(t, x.p, q.st);
        }
        set.push_back(q);
    }
    int64_t total = 0;
    for (auto _ : state) {
        for (const prepared& q : set) {
            evalterms t = {};
            freekings f = q.f;
            kingterms(t, q.p, q.c, f, q.st);
            total += t.king + t.kingman;
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(set.size()));
}
BENCHMARK(BM_KingSection);

// The learned evaluation through the evaluation entry, as the search calls
// it, on all the positions above. Its speed does not depend on the values
// of the weights, only on where they lie: a full table of made-up weights
// stands for the shipped one.
// With wholeboard false the whole-board tables are zeros, as in a file of
// the nine windows alone, which the entry sums without working them out.
void runlearned(benchmark::State& state, bool wholeboard) {
    std::vector<sample> all = benchpositions().menonly;
    all.insert(all.end(), benchpositions().withkings.begin(), benchpositions().withkings.end());
    learned::weighttable table(learned::WEIGHTCOUNT);
    std::mt19937 rng(99);
    for (learned::weightpair& w : table) {
        w.opening = static_cast<int16_t>(static_cast<int>(rng() % 201) - 100);
        w.ending = static_cast<int16_t>(static_cast<int>(rng() % 201) - 100);
    }
    if (!wholeboard) std::fill(table.begin() + learned::WINDOWCOUNT, table.end(), learned::weightpair{0, 0});
    installlearnedweights(std::move(table));
    chooseevaluation(1);
    runevaluations(state, all);
    resetevaluationchoice();
}

void BM_LearnedEvaluation(benchmark::State& state) { runlearned(state, true); }
BENCHMARK(BM_LearnedEvaluation);

void BM_LearnedEvaluationWindowsOnly(benchmark::State& state) { runlearned(state, false); }
BENCHMARK(BM_LearnedEvaluationWindowsOnly);

}  // namespace
}  // namespace vorn
