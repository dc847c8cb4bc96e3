// The database generator's solver: every position of up to three pieces
// against a separate brute-force fixpoint over all placements, the quiet
// predecessors against the move generator, and positions of known value.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "db/generate/generator.h"
#include "db/generate/predecessors.h"
#include "db/generate/solver.h"
#include "db/lookup.h"
#include "interface/hostboard.h"

namespace vorn::dbgen {
namespace {

// The solved materials of 2..n pieces, once per test program.
const valuestore& solvedupto(int n) {
    static valuestore store;
    static int solved = 1;
    for (const material& m : materialsupto(n, 3)) {
        if (totalpieces(m) <= solved) continue;
        std::string problem;
        EXPECT_TRUE(solvematerial(store, m, 4, nullptr, problem)) << problem;
    }
    if (n > solved) solved = n;
    return store;
}

uint64_t key(const position& p) {
    return (static_cast<uint64_t>(p.blackmen) * 0x9e3779b97f4a7c15ull) ^
           (static_cast<uint64_t>(p.blackkings) * 0xc2b2ae3d27d4eb4full) ^
           (static_cast<uint64_t>(p.whitemen) * 0x165667b19e3779f9ull) ^
           (static_cast<uint64_t>(p.whitekings) * 0x27d4eb2f165667c5ull) ^ static_cast<uint64_t>(p.color);
}

struct positionhash {
    size_t operator()(const position& p) const { return static_cast<size_t>(key(p)); }
};

// Every position of 2 or 3 pieces with a piece on each side, placed square
// by square: men never on their crowning row.
std::vector<position> everyposition(int maxpieces) {
    std::vector<position> out;
    const uint32_t blackmanok = ~ROW7, whitemanok = ~ROW0;
    // kinds: 0 black man, 1 black king, 2 white man, 3 white king.
    std::vector<int> squares, kinds;
    auto place = [&](auto&& self, int pieces, position p, int from) -> void {
        const int black = popcount(blackpieces(p)), white = popcount(whitepieces(p));
        if (black > 0 && white > 0) {
            for (int color : {BLACK, WHITE}) {
                p.color = color;
                out.push_back(p);
            }
        }
        if (pieces == maxpieces) return;
        for (int s = from; s < 32; ++s) {
            const uint32_t b = 1u << s;
            if (occupied(p) & b) continue;
            for (int kind = 0; kind < 4; ++kind) {
                position q = p;
                if (kind == 0 && (b & blackmanok)) q.blackmen |= b;
                else if (kind == 1) q.blackkings |= b;
                else if (kind == 2 && (b & whitemanok)) q.whitemen |= b;
                else if (kind == 3) q.whitekings |= b;
                else continue;
                if (popcount(blackpieces(q)) > 3 || popcount(whitepieces(q)) > 3) continue;
                self(self, pieces + 1, q, s + 1);
            }
        }
    };
    place(place, 0, position{0, 0, 0, 0, BLACK}, 0);
    return out;
}

// The plain fixpoint: a position is won when a move reaches a lost one,
// lost when it has no move or every move reaches a won one; until nothing
// changes. A move that takes the last piece wins at once. The rest draws.
std::unordered_map<position, int, positionhash> bruteforce(const std::vector<position>& all) {
    std::unordered_map<position, int, positionhash> value;
    for (const position& p : all) value[p] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (const position& p : all) {
            int& v = value[p];
            if (v != 0) continue;
            movelist list;
            const int n = legalmoves(p, list);
            bool allwon = true, win = false;
            for (int i = 0; i < n && !win; ++i) {
                const position c = aftermove(p, list.moves[i]);
                if ((c.color == BLACK ? blackpieces(c) : whitepieces(c)) == 0) {
                    win = true;
                    break;
                }
                const int cv = value.at(c);
                if (cv == DB_LOSS) win = true;
                if (cv != DB_WIN) allwon = false;
            }
            if (win || allwon) {
                v = win ? DB_WIN : DB_LOSS;
                changed = true;
            }
        }
    }
    for (auto& [p, v] : value) {
        if (v == 0) v = DB_DRAW;
    }
    return value;
}

TEST(DbgenSolver, EveryPositionOfUpToThreePiecesMatchesTheBruteForceFixpoint) {
    const valuestore& store = solvedupto(3);
    const std::vector<position> all = everyposition(3);
    const auto expected = bruteforce(all);
    int checked = 0;
    for (const position& p : all) {
        const int v = valueof(store, p);
        ASSERT_EQ(v, expected.at(p)) << positiontext(p);
        ++checked;
    }
    EXPECT_GT(checked, 200000);
}

TEST(DbgenSolver, QuietPredecessorsAreExactlyTheQuietMovesThatLeadBack) {
    std::mt19937 rng(11);
    int found = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // A random position of up to six pieces.
        position p{0, 0, 0, 0, (rng() & 1) ? BLACK : WHITE};
        const int pieces = 2 + static_cast<int>(rng() % 5);
        for (int i = 0; i < pieces; ++i) {
            const uint32_t b = 1u << (rng() % 32);
            if (occupied(p) & b) continue;
            switch (rng() % 4) {
                case 0: if (!(b & ROW7)) p.blackmen |= b; break;
                case 1: p.blackkings |= b; break;
                case 2: if (!(b & ROW0)) p.whitemen |= b; break;
                default: p.whitekings |= b; break;
            }
        }
        // Every predecessor has a quiet, non-crowning move to p...
        quietpredecessors(p, [&](const position& r) {
            ++found;
            ASSERT_EQ(r.color, p.color ^ 3);
            ASSERT_EQ(countpieces(r).bm + countpieces(r).bk, countpieces(p).bm + countpieces(p).bk);
            movelist list;
            const int n = legalmoves(r, list);
            bool reaches = false;
            for (int i = 0; i < n; ++i) reaches = reaches || aftermove(r, list.moves[i]) == p;
            ASSERT_TRUE(reaches) << positiontext(r) << " -> " << positiontext(p);
        });
        // ...and every quiet move of a position gives a child whose
        // predecessors include it.
        movelist list;
        const int n = legalmoves(p, list);
        if (n == 0 || iscapture(list.moves[0], p.color)) continue;
        for (int i = 0; i < n; ++i) {
            const position c = aftermove(p, list.moves[i]);
            if (countpieces(c).bk != countpieces(p).bk || countpieces(c).wk != countpieces(p).wk) continue;
            bool back = false;
            quietpredecessors(c, [&](const position& r) { back = back || r == p; });
            ASSERT_TRUE(back) << positiontext(p) << " -> " << positiontext(c);
        }
    }
    EXPECT_GT(found, 3000);
}

struct knownvalue {
    const char* fen;
    int value;
    const char* why;
};

// Positions whose values follow by hand; none has a capture for the side
// to move (the databases do not hold those).
constexpr knownvalue KNOWN[] = {
    // Two pieces.
    {"W:WK4:BK12", DB_LOSS,
     "the lone white king on the single corner 4 has only 4-8, and the black king on 12 then jumps 12x3"},
    {"B:WK4:BK16", DB_WIN, "16-12 traps the king on 4: it must go to 8 and is jumped 12x3"},
    {"B:WK1:BK32", DB_DRAW, "one king cannot catch another away from the single corners"},
    {"B:W13:B20", DB_DRAW, "the men pass each other and crown: king against king"},
    // Three pieces.
    {"B:WK18:BK1,K3", DB_WIN, "two kings beat one: the lone king is driven out of the double corner"},
    {"W:WK4:BK12,K32", DB_LOSS, "the lone king on 4 must go to 8 and is jumped 12x3"},
    {"B:WK15:BK10,K19", DB_DRAW,
     "both black kings stand next to the white king with open squares behind them (a fork): "
     "black saves one, white jumps the other, king against king"},
    // Four pieces.
    {"B:WK18:BK1,K3,K32", DB_WIN, "three kings beat one"},
    {"W:WK4:BK12,K31,K32", DB_LOSS, "the lone king on 4 must go to 8 and is jumped 12x3"},
    {"B:WK28,K32:BK1,K5", DB_DRAW, "two kings against two, each pair in a double corner"},
};

int knownvalueof(const valuestore& store, const char* fen) {
    position p;
    std::string error;
    if (!parsepositiontext(fen, p, error)) return -1;
    return valueof(store, p);
}

TEST(DbgenSolver, PositionsOfKnownValue) {
    const valuestore& store = solvedupto(4);
    for (const knownvalue& k : KNOWN) {
        position p;
        std::string error;
        ASSERT_TRUE(parsepositiontext(k.fen, p, error)) << k.fen << ": " << error;
        EXPECT_EQ(hascapture(p), 0) << k.fen;
        EXPECT_EQ(knownvalueof(store, k.fen), k.value) << k.fen << ": " << k.why;
    }
}

}  // namespace
}  // namespace vorn::dbgen
