// Helpers shared by the evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "eval/evaluation.h"
#include "interface/hostboard.h"

namespace vorn::evaltest {

// A position from its text, e.g. "B:W32:BK15"; fails the test when the
// text is malformed.
inline position pos(const std::string& text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
    return p;
}

// The tables are built once for the whole test program.
class EvalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initevaluation(); }
};

// The positional stage alone, as the evaluation runs it.
struct positional {
    evalterms terms;
    freekings free;
    int value;
    int drawish;
};
inline positional runpositional(const position& p) {
    positional r{};
    const piececount c = countpieces(p);
    selftrap(p, c, r.free);
    r.value = positionalterms(r.terms, p, c, r.free, r.drawish);
    return r;
}

// Positions reached by random play from the start, captures first.
inline std::vector<position> randomgames(unsigned seed, int games, int maxplies) {
    std::mt19937 rng(seed);
    std::vector<position> out;
    for (int g = 0; g < games; ++g) {
        position p = startposition();
        const int plies = static_cast<int>(rng() % static_cast<unsigned>(maxplies)) + 1;
        for (int ply = 0; ply < plies; ++ply) {
            movelist list;
            const int n = legalmoves(p, list);
            if (n == 0) break;
            makemove(p, list.moves[rng() % static_cast<unsigned>(n)]);
            out.push_back(p);
        }
    }
    return out;
}

// Random placements: up to 12 pieces a side, kings anywhere, men never on
// their crowning row.
inline std::vector<position> randomplacements(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::vector<position> out;
    for (int i = 0; i < count; ++i) {
        position p{0, 0, 0, 0, (rng() & 1) ? BLACK : WHITE};
        uint32_t used = 0;
        const int nblack = static_cast<int>(rng() % 12) + 1, nwhite = static_cast<int>(rng() % 12) + 1;
        const int kingshare = static_cast<int>(rng() % 4);  // from no kings to mostly kings
        auto place = [&](int n, uint32_t& men, uint32_t& kings, uint32_t crown) {
            for (int k = 0; k < n;) {
                const uint32_t b = 1u << (rng() % 32);
                if (used & b) continue;
                const bool king = static_cast<int>(rng() % 4) < kingshare || (b & crown);
                (king ? kings : men) |= b;
                used |= b;
                ++k;
            }
        };
        place(nblack, p.blackmen, p.blackkings, ROW7);
        place(nwhite, p.whitemen, p.whitekings, ROW0);
        out.push_back(p);
    }
    return out;
}

}  // namespace vorn::evaltest
