// The evaluation's tables: material, back guards, back rank and the
// ordering values handed to the move generator.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "board/backrankorder.h"
#include "board/moves.h"
#include "eval/backrank.h"
#include "eval/bits.h"
#include "eval/tables.h"
#include "eval_testutil.h"

namespace vorn {
namespace {

using evaltest::EvalTest;

// Ors one bit per listed square, so order and repeats do not matter and an empty list gives 0, the
// index of an empty back rank.
uint32_t squaresmask(std::initializer_list<int> squares) {
    uint32_t m = 0;
    for (int s : squares) m |= evalbits::sq(s);
    return m;
}

class EvalTables : public EvalTest {};

// Each row is checked twice: materialentry computes the value from the counts, and the table must
// hold the same value at the slot materialindex gives for them. A fault in either the formula or
// the indexing therefore shows up.
TEST_F(EvalTables, MaterialEntries) {
    struct row {
        int bm, bk, wm, wk, value;
    };
    const row rows[] = {
        {0, 0, 0, 0, 0},        // empty board
        {1, 0, 0, 0, 193},      // a lone man: 183 + 10
        {0, 1, 0, 0, 248},      // a lone king
        {2, 0, 1, 0, 186},      // two against one: 183 + 3
        {12, 0, 11, 0, 183},    // a man up at the start
        {5, 0, 4, 0, 237},      // five against four: 183 + 1 + 53
        {4, 0, 5, 0, -237},
        {6, 0, 5, 0, 199},      // six against five: 183 + 16
        {5, 0, 6, 0, -199},
        {3, 2, 5, 0, 108},      // five against five, two kings ahead: 110 - 2
        {5, 0, 3, 2, -108},
        {4, 2, 6, 0, 110 + 11}, // six against six, two kings ahead
        {1, 1, 2, 0, 55},       // one king against one man: no piece-count rule
    };
    for (const row& r : rows) {
        EXPECT_EQ(materialentry(r.bm, r.bk, r.wm, r.wk), r.value) << r.bm << " " << r.bk << " " << r.wm << " " << r.wk;
        EXPECT_EQ(evaltables.materialtable[materialindex(piececount{r.bm, r.bk, r.wm, r.wk})], r.value);
    }
}

// Runs through all 13^4 = 28561 combinations of zero to twelve per kind. Swapping the sides must
// flip the sign, which also forces equal counts, such as a == c and b == d, to score exactly 0.
TEST_F(EvalTables, MaterialOfSwappedCountsIsNegated) {
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b)
            for (int c = 0; c <= 12; ++c)
                for (int d = 0; d <= 12; ++d)
                    ASSERT_EQ(evaltables.materialtable[materialindex(piececount{a, b, c, d})],
                              -evaltables.materialtable[materialindex(piececount{c, d, a, b})])
                        << a << " " << b << " " << c << " " << d;
}

// A count above twelve lands on the slot for twelve, so 20 black men index like 12, and even 32 of
// every kind stays below MATERIALSIZE.
TEST_F(EvalTables, MaterialIndexStaysInTheTableForImpossibleCounts) {
    EXPECT_EQ(materialindex(piececount{20, 0, 0, 0}), materialindex(piececount{12, 0, 0, 0}));
    EXPECT_LT(materialindex(piececount{32, 32, 32, 32}), MATERIALSIZE);
}

// The index is an eight-bit pattern, and white's is black's with the bits reversed: 0x0e
// (00001110) for black and 0x70 (01110000) for white both give 52. The last row shows that 0x0e
// means nothing in white's table.
TEST_F(EvalTables, BackGuardEntries) {
    struct row {
        bool black;
        uint32_t index;
        int value;
    };
    const row rows[] = {
        {true, 0x00, 0},   {true, 0x0e, 52},  {true, 0x4e, 85},  {true, 0x2e, 85},  {true, 0x6e, 126},
        {true, 0xa6, 88},  {true, 0xae, 88},  {true, 0xee, 126}, {false, 0x70, 52}, {false, 0x65, 88},
        {false, 0x76, 126}, {false, 0x0e, 0},
    };
    for (const row& r : rows) {
        const int8_t* table = r.black ? evaltables.backguardblack : evaltables.backguardwhite;
        EXPECT_EQ(table[r.index], r.value) << (r.black ? "black " : "white ") << std::hex << r.index;
    }
    // The rows above cover only a few patterns. Counting the nonzero entries catches a value that
    // appears or vanishes elsewhere, and the loop ties each white entry to its black mirror.
    int nonzeroblack = 0, nonzerowhite = 0;
    for (uint32_t i = 0; i < 256; ++i) {
        nonzeroblack += evaltables.backguardblack[i] != 0;
        nonzerowhite += evaltables.backguardwhite[i] != 0;
        EXPECT_EQ(evaltables.backguardwhite[reverselow(i, 8)], evaltables.backguardblack[i]) << i;
    }
    EXPECT_EQ(nonzeroblack, 40);
    EXPECT_EQ(nonzerowhite, 40);
}

TEST_F(EvalTables, BackRankSourceTellingRowsAndRange) {
    struct row {
        std::initializer_list<int> squares;
        int value;
    };
    // Values do not simply grow with more pieces: adding square 4 to 1, 2, 3 drops the result from
    // 76 to 43.
    const row rows[] = {
        {{}, 16},
        {{1, 2, 3}, 76},
        {{1, 3}, 52},
        {{2, 3}, 41},
        {{1, 2, 3, 4}, 43},
        {{1, 2, 3, 6, 7}, 58},
        {{1, 3, 5, 7}, 33},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 20},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
        {{3, 4, 6, 7, 8, 11, 12}, -128},
        {{4}, -4},
    };
    for (const row& r : rows) EXPECT_EQ(backranksource(squaresmask(r.squares)), r.value) << std::hex << squaresmask(r.squares);
    // All 2^12 patterns of the twelve squares stay within -128 to 76, and both ends are reached by
    // rows above.
    for (uint32_t i = 0; i < 4096; ++i) {
        ASSERT_GE(backranksource(i), -128) << i;
        ASSERT_LE(backranksource(i), 76) << i;
    }
}

TEST_F(EvalTables, OrderingSourceTellingRowsAndRange) {
    struct row {
        std::initializer_list<int> squares;
        int value;
    };
    const row rows[] = {
        {{}, 8},
        {{1, 2, 3}, 54},
        {{1, 3}, 28},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 90},
        {{1, 2, 3, 5, 6, 7, 8}, 90},
        {{4, 5, 6}, -65},
        {{4}, -20},
    };
    for (const row& r : rows) EXPECT_EQ(orderingsource(squaresmask(r.squares)), r.value) << std::hex << squaresmask(r.squares);
    // Here the pattern covers eight squares, hence 256 cases; the rows above reach both limits,
    // -65 and 90.
    for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_GE(orderingsource(i), -65) << i;
        ASSERT_LE(orderingsource(i), 90) << i;
    }
}

TEST_F(EvalTables, WhiteTablesAreTheBlackTablesTurned) {
    for (uint32_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(evaltables.backrankblack[i], backranksource(i));
        ASSERT_EQ(evaltables.backrankwhite[reverselow(i, 12)], evaltables.backrankblack[i]) << i;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        // The division truncates toward zero: 90 * 14 / 100 = 1260 / 100 gives 12, and -65 gives
        // -910 / 100 = -9. Those are the bounds checked below.
        ASSERT_EQ(backrankorder.black[i], (orderingsource(i) * 14) / 100) << i;
        ASSERT_EQ(backrankorder.white[reverselow(i, 8)], backrankorder.black[i]) << i;
        ASSERT_GE(backrankorder.black[i], -9);
        ASSERT_LE(backrankorder.black[i], 12);
    }
    EXPECT_EQ(backrankorder.black[squaresmask({1, 2, 3, 4, 5, 6, 7, 8})], 12);
    EXPECT_EQ(backrankorder.black[squaresmask({4, 5, 6})], -9);
}

// The move generator's ordering values are the board's own, built when the
// program is compiled: a search that starts before the evaluation's
// initialisation orders its moves as one that starts after it.
static_assert(backrankorder.black[0xff] == 12 && backrankorder.white[0xff] == 12);
// Unlike 0xff, this pattern changes when reversed (11000001 becomes 10000011), so it also proves
// at compile time that white's table is turned.
static_assert(backrankorder.black[0xc1] == -9 && backrankorder.white[reverselow(0xc1, 8)] == -9);

// initevaluation must set entries rather than add to what is already there, since a second call
// has to leave every byte of the tables as it was.
TEST_F(EvalTables, RebuildingGivesTheSameTables) {
    const evaluationtables before = evaltables;
    initevaluation();
    EXPECT_EQ(std::memcmp(&before, &evaltables, sizeof before), 0);
}

}  // namespace
}  // namespace vorn
