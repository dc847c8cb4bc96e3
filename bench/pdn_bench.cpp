// Speed of the PDN reader and writer over a file of 20,000 games, as vorn
// play and vorn match write them (tags, moves, a result), and over the same
// games as vorn annotate writes them (a comment after every move, a side
// line at every tenth).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "board/moves.h"
#include "game/pdn.h"
#include "game/record.h"

namespace vorn {
namespace {

constexpr int FILEGAMES = 20000;
constexpr int GAMEPLIES = 120;  // a random game that runs this long is drawn

// A random game from the start, as vorn play would record it.
pdngame randomgame(std::mt19937& rng, int number) {
    pdngame game;
    game.event = "random game ";
    game.event += std::to_string(number);
    position p = startposition();
    game.result = "1/2-1/2";
    for (int ply = 0; ply < GAMEPLIES; ++ply) {
        movelist list;
        const int n = legalmoves(p, list);
        if (n == 0) {
            game.result = p.color == BLACK ? "0-1" : "1-0";
            break;
        }
        const move& m = list.moves[std::uniform_int_distribution<int>(0, n - 1)(rng)];
        game.moves.push_back(recordtext(p, m));
        makemove(p, m);
    }
    return game;
}

const std::string& gamesfile() {
    static const std::string text = [] {
        std::mt19937 rng(2024);
        std::string out;
        for (int g = 0; g < FILEGAMES; ++g) out += pdntext(randomgame(rng, g + 1), "2026.12.22");
        return out;
    }();
    return text;
}

// The same games with a value comment after every move and the other
// first legal move as a side line at every tenth.
const std::string& annotatedfile() {
    static const std::string text = [] {
        std::string out;
        for (pdnrecord& g : readpdn(gamesfile())) {
            position p = g.first;
            for (size_t i = 0; i < g.line.moves.size(); ++i) {
                pdnmove& m = g.line.moves[i];
                std::string value = "+";
                value += std::to_string(i % 50);
                m.comments.push_back(value);
                movelist list;
                if (i % 10 == 0 && legalmoves(p, list) > 1) {
                    pdnline side;
                    side.moves.push_back(pdnmove{list.moves[list.moves[0] == m.m ? 1 : 0], "", {}, {}, {}});
                    m.variations.push_back(side);
                }
                makemove(p, m.m);
            }
            out += writepdn(g);
        }
        return out;
    }();
    return text;
}

void readfile(benchmark::State& state, const std::string& text) {
    size_t games = 0, plies = 0;
    for (auto _ : state) {
        const std::vector<pdnrecord> read = readpdn(text);
        games = read.size();
        plies = 0;
        for (const pdnrecord& g : read) plies += g.moves.size();
        benchmark::DoNotOptimize(games);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(games));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["games"] = static_cast<double>(games);
    state.counters["plies/s"] =
        benchmark::Counter(static_cast<double>(plies), benchmark::Counter::kIsIterationInvariantRate);
}

// Items are games read.
void BM_PdnReadGames(benchmark::State& state) { readfile(state, gamesfile()); }
BENCHMARK(BM_PdnReadGames)->Unit(benchmark::kMillisecond);

void BM_PdnReadAnnotatedGames(benchmark::State& state) { readfile(state, annotatedfile()); }
BENCHMARK(BM_PdnReadAnnotatedGames)->Unit(benchmark::kMillisecond);

// Items are games written.
void BM_PdnWriteGames(benchmark::State& state) {
    const std::vector<pdnrecord> games = readpdn(gamesfile());
    for (auto _ : state) {
        size_t bytes = 0;
        for (const pdnrecord& g : games) bytes += writepdn(g).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(games.size()));
}
BENCHMARK(BM_PdnWriteGames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
