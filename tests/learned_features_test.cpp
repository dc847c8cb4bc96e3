// The learned evaluation's whole-board tables: a position and its colour
// mirror activate the same weights, and each table's index agrees with the
// same quantity counted square by square, by the board's own directions
// and move generator.
#include <gtest/gtest.h>

#include <vector>

#include "board/directions.h"
#include "board/moves.h"
#include "eval/learned/patterns.h"
#include "randompositions.h"

namespace vorn {
namespace {

std::vector<position> featurepositions() {
    std::vector<position> out = testing::randomgamepositions(12, 7);
    const std::vector<position> placed = testing::randomplacements(2000, 13);
    out.insert(out.end(), placed.begin(), placed.end());
    return out;
}

// The position with black to move: white's turned half a turn.
position blacktomove(const position& p) { return p.color == BLACK ? p : mirrored(p); }

int bitsof(uint32_t s) { return std::popcount(s); }

int advancebysquares(const position& f) {
    int advance = 0;
    for (int b = 0; b < 32; ++b) {
        if (f.blackmen >> b & 1u) advance += b / 4;
        if (f.whitemen >> b & 1u) advance -= 7 - b / 4;
    }
    return std::clamp(advance, -learned::ADVANCELIMIT, learned::ADVANCELIMIT);
}

// The pieces of the side to move with a plain move, found by the generator.
int moversbygenerator(const position& p) {
    movelist list;
    const int n = generatemovesunordered(p, list);
    const uint32_t own = p.color == BLACK ? (p.blackmen | p.blackkings) : (p.whitemen | p.whitekings);
    uint32_t from = 0;
    for (int i = 0; i < n; ++i) {
        const move& m = list.moves[i];
        from |= (m.blackmen | m.blackkings | m.whitemen | m.whitekings) & own;
    }
    return std::min(bitsof(from), learned::MAXCOUNT - 1);
}

// Rows still to go of black's most advanced man beyond its first two rows
// that no white piece can ever meet by the squares ahead of it.
int racebysquares(uint32_t men, uint32_t blockers) {
    for (int b = 31; b >= 8; --b) {
        if (!(men >> b & 1u)) continue;
        uint32_t reach = 1u << b, cone = 0;
        while (reach) {
            reach = upleft(reach) | upright(reach);
            cone |= reach;
        }
        if ((cone & blockers) == 0) return 7 - b / 4;
    }
    return 0;
}

TEST(LearnedFeatures, AMirroredPositionActivatesTheSameWeights) {
    for (const position& p : featurepositions()) {
        const position m = mirrored(p);
        learned::activeset a, b;
        learned::activefeatures(p, countpieces(p), a);
        learned::activefeatures(m, countpieces(m), b);
        ASSERT_EQ(a.index, b.index) << p.blackmen << " " << p.whitemen;
        ASSERT_EQ(a.pieces, b.pieces);
        for (const uint32_t i : a.index) ASSERT_LT(i, learned::WEIGHTCOUNT);
    }
}

TEST(LearnedFeatures, TheWholeBoardTablesCountWhatTheyName) {
    int runaways = 0;
    for (const position& p : featurepositions()) {
        learned::activeset a;
        learned::activefeatures(p, countpieces(p), a);
        const position f = blacktomove(p);
        const uint32_t black = f.blackmen | f.blackkings, white = f.whitemen | f.whitekings;
        const uint32_t* first = &a.index[learned::REGIONS + 6];
        EXPECT_EQ(first[0] - learned::ADVANCEBASE, static_cast<uint32_t>(advancebysquares(f) + learned::ADVANCELIMIT));
        uint32_t otherback = 0;
        for (int k = 0; k < 4; ++k) otherback |= (f.whitemen >> (31 - k) & 1u) << k;
        EXPECT_EQ(first[1] - learned::BACKRANKBASE, (f.blackmen & 0xfu) * 16 + otherback);
        position turned = f;
        turned.color = WHITE;
        const int own = moversbygenerator(f), other = moversbygenerator(turned);
        EXPECT_EQ(first[2] - learned::MOVERSBASE, static_cast<uint32_t>(own * learned::MAXCOUNT + other));
        const int ownrace = racebysquares(f.blackmen, white);
        const int otherrace = racebysquares(reversebits(f.whitemen), reversebits(black));
        EXPECT_EQ(first[3] - learned::RACEBASE, static_cast<uint32_t>(ownrace * learned::RACEROWS + otherrace));
        runaways += ownrace != 0;
    }
    // The positions hold runaways and positions without them.
    EXPECT_GT(runaways, 100);
    EXPECT_LT(runaways, static_cast<int>(featurepositions().size()) - 100);
}

}  // namespace
}  // namespace vorn
