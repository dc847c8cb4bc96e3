// The move and capture generators: the order of the lists, the masks of
// special moves, the ordering values, and agreement between the fast counts
// and the lists over many positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/exactdivision.h"
#include "board/moves.h"
#include "board/notation.h"
#include "interface/hostboard.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

constexpr uint32_t sq(int n) { return 1u << squarebit(n); }

std::vector<std::string> movetexts(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(movestring(list.moves[i], p));
    return out;
}

TEST(Generation, ListOrderFollowsTheStepGroups) {
    struct orderCase {
        const char* what;
        position p;
        std::vector<std::string> order;
    };
    const orderCase cases[] = {
        // black men: +3, +4 from odd rows, +4 from even rows, +5
        {"start", startposition(), {"11-16", "10-15", "9-14", "12-16", "11-15", "10-14", "9-13"}},
        // white men: -4 into even rows, -5, -3, -4 into odd rows
        {"white after 9-14", position{0x00000fffu ^ sq(9) ^ sq(14), 0, 0xfff00000u, 0, WHITE},
         {"24-20", "23-19", "22-18", "21-17", "24-19", "23-18", "22-17"}},
        // a lone king: up +4 from odd, up +5, down -4 into even, down -3
        {"king on 15", position{0, sq(15), 0, sq(32), BLACK}, {"15-19", "15-18", "15-11", "15-10"}},
        // kings come before men
        {"king and man", position{sq(5), sq(15), 0, sq(32), BLACK}, {"15-19", "15-18", "15-11", "15-10", "5-9"}},
    };
    for (const orderCase& c : cases) EXPECT_EQ(movetexts(c.p), c.order) << c.what;
}

TEST(Generation, CrowningStepAndItsOrderingValue) {
    // A black man on 28 steps to 32 and is crowned; a quiet second man makes
    // the ordering pass run.
    const position p{sq(28) | sq(4), 0, sq(17), 0, BLACK};
    movelist list;
    const int n = generatemoves(nullptr, p, list, NOHASHMOVE, 0);
    ASSERT_EQ(n, 2);
    int crowning = -1;
    for (int i = 0; i < n; ++i) {
        if (list.moves[i].blackkings) crowning = i;
    }
    ASSERT_GE(crowning, 0);
    EXPECT_EQ(list.moves[crowning].blackmen, sq(28));
    EXPECT_EQ(list.moves[crowning].blackkings, sq(32));
    // base 128, +30 for reaching the crowning row, -10 for the king's edge
    // destination and +10 for leaving an edge square
    EXPECT_EQ(list.values[crowning], 128 + 30 - 10 + 10);
    const position after = aftermove(p, list.moves[crowning]);
    EXPECT_EQ(popcount(after.blackmen), 1);
    EXPECT_EQ(popcount(after.blackkings), 1);
}

TEST(Generation, HashBonusKillerAndHistory) {
    // Blocked pieces give no moves.
    {
        const position blocked{sq(1), 0, sq(5) | sq(6) | sq(10), 0, BLACK};
        movelist list;
        EXPECT_EQ(generatemoves(nullptr, blocked, list, 0, 0), 0);
    }
    // One move: only the hash bonus, no ordering terms.
    {
        const position single{sq(4), 0, sq(32), 0, BLACK};
        movelist list;
        ASSERT_EQ(generatemoves(nullptr, single, list, 0, 0), 1);
        EXPECT_EQ(list.values[0], HASHMOVEBONUS);
    }
    const position p{sq(1) | sq(2), 0, sq(32), 0, BLACK};
    movelist plain, withkiller;
    const int n = generatemoves(nullptr, p, plain, NOHASHMOVE, 0);
    ASSERT_EQ(n, 4);
    const uint32_t killer = signature(plain.moves[2], BLACK);
    ASSERT_EQ(generatemoves(nullptr, p, withkiller, 1, killer), n);
    for (int i = 0; i < n; ++i) {
        const int32_t extra = (i == 2 ? KILLERBONUS : 0) + (i == 1 ? HASHMOVEBONUS : 0);
        EXPECT_EQ(withkiller.values[i], plain.values[i] + extra) << i;
    }
    // The history counts only once its total passes 100.
    historytable history{};
    const move& m = plain.moves[0];
    const int from = bitindex(signature(m, BLACK) & blackpieces(p));
    const int to = bitindex(signature(m, BLACK) & ~blackpieces(p));
    history.counts[from][to] = 100;
    history.total = 100;
    movelist h100, h101;
    generatemoves(&history, p, h100, NOHASHMOVE, 0);
    EXPECT_EQ(h100.values[0], plain.values[0]);
    history.total = 101;
    history.counts[from][to] = 101;
    generatemoves(&history, p, h101, NOHASHMOVE, 0);
    EXPECT_EQ(h101.values[0], plain.values[0] + 300);
    EXPECT_EQ(h101.values[1], plain.values[1]);
}

// The history share of the ordering values divides by the history total
// without a division instruction; its quotients must be the exact ones.
TEST(Generation, HistoryShareDividesExactly) {
    std::vector<uint32_t> divisors = {1, 2, 3, 7, 100, 101, 641, 65535, 65536, 65537, 0x7fffffffu, 0x80000000u,
                                      0xfffffffeu, 0xffffffffu};
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) divisors.push_back(1 + static_cast<uint32_t>(rng() % (rng() % 2 ? 100000u : 0xffffffffu)));
    for (const uint32_t d : divisors) {
        const exactdivision division(d);
        std::vector<uint32_t> numerators = {0, 1, d - 1, d, 0xffffffffu, 0xfffffffeu};
        for (uint32_t k = 1; k < 50; ++k) {
            const uint64_t multiple = uint64_t{d} * k;  // the exact quotients and their neighbours
            if (multiple > 0xffffffffu) break;
            numerators.push_back(static_cast<uint32_t>(multiple) - 1);
            numerators.push_back(static_cast<uint32_t>(multiple));
        }
        for (int j = 0; j < 300; ++j) numerators.push_back(static_cast<uint32_t>(rng()));
        for (const uint32_t n : numerators) ASSERT_EQ(division.quotient(n), n / d) << n << " / " << d;
    }
}

TEST(Captures, SpecialSequences) {
    // A man that crowns by capturing stops there: 23x30 over 26.
    {
        const position p{sq(23), 0, sq(26), 0, BLACK};
        movelist list;
        ASSERT_EQ(generatecaptures(p, list, NOHASHMOVE), 1);
        EXPECT_EQ(list.moves[0], (move{sq(23), sq(30), sq(26), 0}));
        EXPECT_EQ(list.values[0], 10 + 3);
    }
    // A king that takes four men in a closed loop ends on its start square:
    // both directions are listed, each with an empty own mask.
    {
        const uint32_t ring = (1u << 12) | (1u << 13) | (1u << 20) | (1u << 21);
        const position p{0, 1u << 9, ring, 0, BLACK};
        movelist list;
        ASSERT_EQ(generatecaptures(p, list, NOHASHMOVE), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(list.moves[i], (move{0, 0, ring, 0}));
            EXPECT_EQ(list.values[i], 40 + 2);  // ends on a central square
        }
        const position after = aftermove(p, list.moves[0]);
        EXPECT_EQ(after, (position{0, 1u << 9, 0, 0, WHITE}));
        EXPECT_EQ(movestring(list.moves[0], p), "11x11");
    }
}

// The table and the book keep a best move as its index in the list, so the
// order of the captures is data. Men go kind by kind, odd rows before even
// for black (up-left, then up-right), even before odd for white (down-left,
// then down-right); kings go through the eight kinds in one order, up-left
// even first, for either colour. Within a kind the landing squares come from
// the lowest bit up, so the two pieces of each case interleave.
TEST(Captures, OrderFollowsTheJumpKinds) {
    struct ordercase {
        const char* fen;
        std::vector<std::string> moves;
    };
    const ordercase cases[] = {
        {"B:W11,10,24,23:B7,19", {"7x16 10", "19x28 10", "7x14 11", "19x26 10"}},
        {"W:W26,14:B22,23,9,10", {"26x19 11", "14x7 10", "26x17 10", "14x5 10"}},
        {"B:W16,15,8,7,27,26:BK11,K31", {"11x20 10", "11x18 12", "11x4 10", "31x24 10", "11x2 10", "31x22 12"}},
        {"W:WK22,K2:B17,18,25,26,6,7", {"2x11 12", "22x31 10", "2x9 10", "22x29 10", "22x15 12", "22x13 10"}},
    };
    for (const ordercase& c : cases) {
        position p{};
        std::string error;
        ASSERT_TRUE(parsepositiontext(c.fen, p, error)) << error;
        movelist list;
        const int n = generatecaptures(p, list, NOHASHMOVE);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.push_back(movestring(list.moves[i], p) + " " + std::to_string(list.values[i]));
        EXPECT_EQ(got, c.moves) << c.fen;
    }
}

TEST(Captures, ManCapturesComeFirst) {
    // The man on 1 takes 6 (landing on the central 10), the king on 19 takes
    // the king on 23; a captured king counts 13, a man 10.
    const position p{sq(1), sq(19), sq(6), sq(23), BLACK};
    movelist list;
    const int n = generatecaptures(p, list, NOHASHMOVE);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list.moves[0].blackmen, sq(1) | sq(10));
    EXPECT_EQ(list.moves[0].whitemen, sq(6));
    EXPECT_EQ(list.values[0], 10 + 1);
    EXPECT_EQ(list.moves[1].blackkings, sq(19) | sq(26));
    EXPECT_EQ(list.moves[1].whitekings, sq(23));
    EXPECT_EQ(list.values[1], 13);
}

TEST(Captures, HasCaptureSeesDirectionOfMen) {
    // A white man behind a black man: a man cannot take backward, a king can.
    const position man{sq(14), 0, sq(10), 0, BLACK};
    const position king{0, sq(14), sq(10), 0, BLACK};
    EXPECT_EQ(hascapture(man), 0);
    EXPECT_EQ(hascapture(king), 1);
    // and the same for white, mirrored
    EXPECT_EQ(hascapture(mirrored(man)), 0);
    EXPECT_EQ(hascapture(mirrored(king)), 1);
}

// Over many positions: the fast counts equal the list lengths, the capture
// test agrees with the capture list, and every move unmakes exactly.
TEST(Generation, CountsAgreeAndMovesUnmake) {
    std::vector<position> positions = testing::randomgamepositions(300, 1);
    const std::vector<position> placed = testing::randomplacements(5000, 2);
    positions.insert(positions.end(), placed.begin(), placed.end());
    for (const position& p : positions) {
        movelist captures, quiet;
        const int c = generatecaptures(p, captures, NOHASHMOVE);
        const int q = generatemoves(nullptr, p, quiet, NOHASHMOVE, 0);
        ASSERT_EQ(hascapture(p), c > 0 ? 1 : 0) << positiontext(p);
        ASSERT_EQ(countcaptures(p), c);
        ASSERT_EQ(countmoves(p), q);
        for (int i = 0; i < c + q; ++i) {
            const move& m = i < c ? captures.moves[i] : quiet.moves[i - c];
            position r = p;
            makemove(r, m);
            EXPECT_EQ(r.color, p.color ^ 3);
            // the four sets stay disjoint
            EXPECT_EQ(r.blackmen & (r.blackkings | r.whitemen | r.whitekings), 0u);
            EXPECT_EQ(r.blackkings & (r.whitemen | r.whitekings), 0u);
            EXPECT_EQ(r.whitemen & r.whitekings, 0u);
            makemove(r, m);
            ASSERT_EQ(r, p);
        }
        // a mirrored position has mirrored moves, as many of them
        const position m = mirrored(p);
        EXPECT_EQ(countcaptures(m), c);
        EXPECT_EQ(countmoves(m), q);
    }
}

}  // namespace
}  // namespace vorn
