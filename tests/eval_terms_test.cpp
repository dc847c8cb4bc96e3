// The worked cases of the evaluation's terms: each row names a position and
// the values it must give.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "eval/bits.h"
#include "eval/tables.h"
#include "eval/terms.h"
#include "eval_testutil.h"

namespace vorn {
namespace {

using evaltest::EvalTest;
using evaltest::pos;
using evaltest::runpositional;

class EvalTerms : public EvalTest {};

TEST_F(EvalTerms, StartPosition) {
    for (int color : {BLACK, WHITE}) {
        position p = startposition();
        p.color = color;
        const auto r = runpositional(p);
        const evalterms zero = {};
        EXPECT_EQ(std::memcmp(&r.terms, &zero, sizeof zero), 0);
        EXPECT_EQ(r.value, -4);
        EXPECT_EQ(evaluation(p, countpieces(p), 0, 0, 0), -2);
    }
}

TEST_F(EvalTerms, KingsOnlyHaveNoMenTerms) {
    const auto r = runpositional(pos("B:WK1,K10,K23:BK5,K18,K30"));
    EXPECT_EQ(r.terms.men, 0);
    EXPECT_EQ(r.terms.cramp, 0);
    EXPECT_EQ(r.terms.hold, 0);
    EXPECT_EQ(r.terms.runaway, 0);
    EXPECT_EQ(r.terms.compensation, 0);
}

// Cases given by the king, king-man, runaway and compensation terms, each
// from black's point of view as positionalterms leaves them.
TEST_F(EvalTerms, WorkedCases) {
    struct row {
        const char* text;
        const char* what;
        int evalterms::*term;
        int value;
    };
    const row rows[] = {
        {"B:W32:BK15", "placement 25, mobility -9, centre 7, sole free king 30", &evalterms::king, 53},
        {"B:W25,K4:B3,K9", "K1 writes off the white king on 4", &evalterms::king, 145},
        {"B:W11,15:B1,K18", "king behind the pair 15-11, loose men near it", &evalterms::kingman, 48},
        {"B:W12,16:B1,K19", "far man of the pair on the edge", &evalterms::kingman, 9},
        {"B:W12,20:BK11", "the king on 11 freezes the edge men on 12 and 20", &evalterms::kingman, 41},
        {"B:W12:BK11", "one frozen edge man", &evalterms::kingman, 4},
        {"B:W12,K1:BK11,K14", "frozen only while white has no more free kings", &evalterms::kingman, 4},
        {"B:W12,K1,K2:BK11", "white has more free kings: nothing frozen", &evalterms::kingman, 0},
        {"B:W9,30,31:B1,21,25", "R4'': the man on 31 races back", &evalterms::runaway, 0},
        {"B:W9,30:B1,21,25", "R4': past the man on 30", &evalterms::runaway, 31},
        {"B:W9,30,32:B1,23,24", "G1: the neighbour on 24 slips past", &evalterms::runaway, 16},
        {"B:W9,10,11,13:B1,2,3,28", "runaway on 28 with 8 men", &evalterms::runaway, 37},
        {"B:W9,10,11,13:B1,2,3,28", "runaway against none, back guard 1-2-3", &evalterms::compensation, 179},
        {"W:W9,10,11,13:B1,2,3,28", "the same with white to move", &evalterms::compensation, 179},
    };
    for (const row& r : rows) {
        const auto got = runpositional(pos(r.text));
        EXPECT_EQ(got.terms.*(r.term), r.value) << r.text << ": " << r.what;
    }
}

TEST_F(EvalTerms, RaceExtraCountsInTheSumOnly) {
    // The same men; the man on 31 turns a runaway worth 31 into 28 of no term.
    EXPECT_EQ(runpositional(pos("B:W9,30,31:B1,21,25")).value, -18);
    EXPECT_EQ(runpositional(pos("B:W9,30:B1,21,25")).value, -9);
}

TEST_F(EvalTerms, RunawayGrowsWithTheMenOnTheBoard) {
    // A man on 28 with 32 empty: T6 = 19 - 6 * tempoweight[men].
    struct row {
        const char* text;
        int runaway;
    };
    const row rows[] = {
        {"B:W13,14,21,22,23,24,25,26,27,29,30,31:B1,2,3,4,5,6,7,8,9,10,11,28", 19 + 6 * 31},
        {"B:W17,18,19:B28", 19},
    };
    for (const row& r : rows) EXPECT_EQ(runpositional(pos(r.text)).terms.runaway, r.runaway) << r.text;
}

TEST_F(EvalTerms, RunawayRow7NeedsTheSideToMove) {
    // Black men on 20 and 23 against a white man on 31: a runaway only with
    // black to move.
    auto runaway = [](const char* text) { return runpositional(pos(text)).terms.runaway; };
    EXPECT_EQ(runaway("B:W31,9:B20,23,1") - runaway("W:W31,9:B20,23,1"), 6 - 5 * tempoweight[5]);
    EXPECT_EQ(runaway("W:W10,13,32:B2,24") - runaway("B:W10,13,32:B2,24"), -(6 - 5 * tempoweight[5]));
}

TEST_F(EvalTerms, BackGapMakesTheManLoose) {
    // The man on 23 ends a backing chain from 12, until the white men on 30
    // and 32 leave a gap behind it.
    const position p = pos("B:W17,30,32:B12,16,19,23,24");
    menstate st = {};
    st.n = 8;
    st.nmen = 8;
    evalterms t = {};
    menterms(t, p, countpieces(p), st);
    EXPECT_FALSE(st.unbackedblack & evalbits::sq(23)) << "backed before the gap pattern";
    runawayterms(t, p, st);
    EXPECT_TRUE(st.unbackedblack & evalbits::sq(23));
    EXPECT_EQ(st.backgapblack, 1);
    EXPECT_EQ(st.backgapwhite, 0);
    EXPECT_EQ(t.runaway, 6 - 5 * tempoweight[8]);
}

TEST_F(EvalTerms, BackGapValueByFreeKings) {
    // White's man on 10 between black men on 1 and 3, square 2 empty.
    const position p = pos("B:W10,K29:B1,3,K32");
    const piececount c = countpieces(p);
    menstate st = {};
    st.n = 5;
    st.nmen = 3;
    evalterms t = {};
    menterms(t, p, c, st);
    runawayterms(t, p, st);
    ASSERT_EQ(st.backgapwhite, 1);
    struct row {
        int nblack, nwhite, value;
    };
    const row rows[] = {{1, 1, -1}, {1, 0, 9}, {0, 1, 0}};
    for (const row& r : rows) {
        menstate nogap = st;
        nogap.backgapwhite = 0;
        evalterms with = {}, without = {};
        freekings f1 = {r.nblack, r.nwhite, p.blackkings, p.whitekings}, f2 = f1;
        kingterms(with, p, c, f1, st);
        kingterms(without, p, c, f2, nogap);
        EXPECT_EQ(with.kingman - without.kingman, r.value) << r.nblack << " " << r.nwhite;
    }
}

TEST_F(EvalTerms, CornerKingsWriteOffOneOfTwo) {
    // Free white kings on 4 and 8, a white man on 12, black men on 3 and 7,
    // 16 empty: both leave the free set, the count drops by one only.
    const position p = pos("B:W12,K4,K8:B3,7,K30");
    const auto r = runpositional(p);
    EXPECT_EQ(r.free.white, 0u);
    EXPECT_EQ(r.free.nwhite, 1);
    EXPECT_EQ(r.free.nblack, 1);
}

TEST_F(EvalTerms, SingleKingRuleReadsTheKingCount) {
    // K12: white man on 12, black man on 3, a free white king on 8 and a
    // black king on 15. With one white king it is written off; with a second
    // white king elsewhere the rule does not apply.
    const auto one = runpositional(pos("B:W12,20,K8:B3,K15"));
    EXPECT_EQ(one.free.nwhite, 0);
    const auto two = runpositional(pos("B:W12,20,K8,K26:B3,K15"));
    EXPECT_EQ(two.free.nwhite, 2);
    EXPECT_TRUE(two.free.white & evalbits::sq(8));
}

TEST_F(EvalTerms, DrawishHalvesTheScore) {
    struct row {
        const char* text;
        int drawish;
    };
    const row rows[] = {
        // 5 against 5, every man a runaway.
        {"B:W5,6,K21,K22,K23:B27,28,K10,K11,K12", 1},
        // 11 pieces: never.
        {"B:W5,6,K21,K22,K23:B26,27,28,K10,K11,K12", 0},
        // 5 against 5, two black men held back.
        {"B:W5,6,K21,K22,K23:B14,15,K10,K11,K12", 0},
    };
    for (const row& r : rows) {
        const position p = pos(r.text);
        const auto got = runpositional(p);
        EXPECT_EQ(got.drawish, r.drawish) << r.text;
        const piececount c = countpieces(p);
        freekings f;
        const int m = evaltables.materialtable[materialindex(c)];
        const int staged = m + selftrap(p, c, f) + evaltables.backrankblack[p.blackmen & 0xfff] -
                           evaltables.backrankwhite[p.whitemen >> 20];
        const int e = staged + got.value;
        const int expect = r.drawish ? 2 * ((e / 2) / 4) : 2 * (e / 4);
        // A bound the cheap stages cannot leave.
        const int bound = staged / 2;
        ASSERT_LE(std::abs(m / 2 - bound), 200) << r.text;
        EXPECT_EQ(evaluation(p, c, bound, 1, 0), expect) << r.text;
    }
}

TEST_F(EvalTerms, SelfTrapRules) {
    struct row {
        const char* text;
        int value;          // for black to move
        int nblack, nwhite;  // free kings left
    };
    const row rows[] = {
        {"B:W6,7,10,K2:B1,3", 460, 0, 0},
        {"B:W7,8,11,K3:B2,4", 460, 0, 0},
        {"B:W30,32:B23,26,27,K31", -460, 0, 0},
        {"B:W29,31:B22,25,26,K30", -460, 0, 0},
        {"B:W30:B21,25,K29", -400, 0, 0},
        {"B:W30:B22,K29", -200, 0, 0},
        {"B:W30:B22,K25", -200, 0, 0},
        {"B:W8,12,K4:B3", 400, 0, 0},
        {"B:W11,K4:B3", 200, 0, 0},
        {"B:W11,K8:B3", 200, 0, 0},
        {"B:W31:B24,27,K28,K32", -600, 0, 0},   // two kings written off at once
        {"B:W31:B24,27,28,K32", -600, 0, 0},
        {"B:W31,K23:B28,K32", -200, 0, 1},
        {"B:W31:B28,K32", -60, 0, 0},
        {"B:W31:B20,28,K32", 0, 1, 0},
        {"B:W6,9,K1,K5:B2", 600, 0, 0},         // two kings written off at once
        {"B:W5,K1:B2,K10", 200, 1, 0},
        {"B:W5,K1:B2", 60, 0, 0},
        {"B:W5,13,K1:B2", 0, 0, 1},
        {"B:W6,7,10,K2:B1,4", 0, 0, 1},
    };
    for (const row& r : rows) {
        position p = pos(r.text);
        const piececount c = countpieces(p);
        freekings f;
        EXPECT_EQ(selftrap(p, c, f), r.value) << r.text;
        EXPECT_EQ(f.nblack, r.nblack) << r.text;
        EXPECT_EQ(f.nwhite, r.nwhite) << r.text;
        EXPECT_EQ(std::popcount(f.black), f.nblack) << r.text;
        EXPECT_EQ(std::popcount(f.white), f.nwhite) << r.text;
        p.color = WHITE;
        EXPECT_EQ(selftrap(p, c, f), -r.value) << r.text << " white to move";
    }
}

TEST_F(EvalTerms, DatabaseWinValue) {
    struct row {
        const char* text;
        int value;
    };
    const row rows[] = {
        // Two kings against one: 1200 + 280 - 300, kings in the centre,
        // the loser's king on the edge.
        {"B:WK1:BK14,K15", 1200 + 280 - 300 + 2 + 1},
        {"B:WK6:BK9,K24", 1200 + 280 - 300},
        {"W:WK14,K15:BK1", 1200 + 280 - 300 + 2 + 1},
        // A man and a king against a king: black's man on 10 is 2 rows up
        // (2), the white king on 19 stands in its cone (-10) and within
        // three steps of it (-3).
        {"B:WK19:B10,K1", 1200 + 100 + 140 - 300 + 2 - 10 - 3},
        // Equal pieces: the loser's men count too, in their own direction.
        {"B:W25,26:BK14,7", 1200 + 100 + 140 - 600 + 1 + 2 + 4},
    };
    for (const row& r : rows) {
        const position p = pos(r.text);
        EXPECT_EQ(dbwinvalue(p, countpieces(p)), r.value) << r.text;
        EXPECT_EQ(dbwinvalue(mirrored(p), countpieces(mirrored(p))), r.value) << r.text << " mirrored";
    }
}

TEST_F(EvalTerms, BreakdownText) {
    char text[512];
    const int n = evaluationtext(startposition(), text, sizeof text);
    const char* expect =
        "evaluation from point of view of side to move is:\nTotal:\t-2\nMaterial:\t0\nMen:\t0\nBack Rank:\t0\n"
        "Runaway:\t0\nCramp:\t0\nHold:\t0\nKing:\t0\nSelftrap:\t0\nKing-Man:\t0\nCompensation:\t0\nDatabase:\t0";
    EXPECT_STREQ(text, expect);
    EXPECT_EQ(n, static_cast<int>(std::strlen(expect)));
}

TEST_F(EvalTerms, BreakdownTextNeverWritesPastItsBuffer) {
    char text[64];
    for (size_t size : {size_t{0}, size_t{1}, size_t{10}, size_t{40}}) {
        std::memset(text, 'x', sizeof text);
        evaluationtext(pos("W:W9,10,11,13:B1,2,3,28"), text, size);
        for (size_t i = size; i < sizeof text; ++i) ASSERT_EQ(text[i], 'x') << "size " << size << " byte " << i;
        if (size > 0) {
            EXPECT_EQ(text[size - 1], '\0');
        }
    }
}

TEST_F(EvalTerms, BreakdownIsFromTheSideToMove) {
    // White to move: material, compensation and runaway are white's.
    const evaluationbreakdown b = breakdown(pos("W:W9,10,11,13:B1,2,3,28"));
    EXPECT_EQ(b.terms.compensation, -179);
    EXPECT_EQ(b.terms.runaway, -37);
    EXPECT_EQ(b.database, 0);
}

}  // namespace
}  // namespace vorn
