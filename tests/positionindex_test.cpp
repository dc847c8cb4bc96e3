// The databases' position indexing: the worked example, the orientation rule,
// and indexing as a bijection between the positions of a slice and the
// indices that name a position, checked against every position of up to
// three pieces placed by brute force.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "db/positionindex.h"

namespace vorn {
namespace {

TEST(PositionIndex, WorkedExampleIsMirroredIntoSlice2945AtIndex121) {
    // A black man on bit 9 and a white king on bit 0, black to move: white
    // has the king, so the databases hold the mirrored position.
    const position p{1u << 9, 0, 0, 1u << 0, BLACK};
    const canonicalposition c = canonicalise(p, countpieces(p));
    EXPECT_TRUE(c.mirrored);
    EXPECT_EQ(c.p.blackkings, 1u << 31);
    EXPECT_EQ(c.p.whitemen, 1u << 22);
    EXPECT_EQ(c.p.color, WHITE);
    EXPECT_EQ(c.key, (slicekey{0, 1, 1, 0, 0, 2, 1}));
    EXPECT_EQ(slicenumber(c.key), 2945);
    EXPECT_EQ(positionindex(c.p, c.key), 121u);
}

TEST(PositionIndex, OrientationOrdersMaterialThenKingsThenRanksThenSide) {
    struct orientationcase {
        slicekey key;
        bool canonical;
    };
    const orientationcase cases[] = {
        {{1, 0, 0, 0, 2, 0, 1}, true},   // black has more pieces
        {{0, 0, 1, 0, 0, 2, 0}, false},  // white has more pieces
        {{0, 1, 1, 0, 0, 6, 1}, true},   // equal pieces, black has the king
        {{1, 0, 0, 1, 6, 0, 0}, false},  // equal pieces, white has the king
        {{1, 0, 1, 0, 3, 2, 1}, true},   // equal kings, black's rank higher
        {{1, 0, 1, 0, 2, 3, 0}, false},  // equal kings, white's rank higher
        {{1, 0, 1, 0, 3, 3, 0}, true},   // all equal, black to move
        {{1, 0, 1, 0, 3, 3, 1}, false},  // all equal, white to move
        {{0, 2, 0, 2, 0, 0, 0}, true},
        {{0, 2, 0, 2, 0, 0, 1}, false},
    };
    for (const orientationcase& c : cases) {
        EXPECT_EQ(iscanonical(c.key), c.canonical) << slicenumber(c.key);
        // Exactly one of a key and its mirror is stored.
        EXPECT_NE(iscanonical(c.key), iscanonical(mirroredkey(c.key))) << slicenumber(c.key);
    }
}

TEST(PositionIndex, SliceNumbersRoundTrip) {
    for (int n = 0; n < SLICECOUNT; ++n) {
        const slicekey k = slicekeyofnumber(n);
        ASSERT_TRUE(isslicekeyinrange(k));
        ASSERT_EQ(slicenumber(k), n);
    }
}

// Every position of up to three pieces (any kinds, both sides to move), in
// both orientations, with its key and index.
std::map<int, std::vector<uint32_t>> indexallsmallpositions() {
    std::map<int, std::vector<uint32_t>> bynumber;
    const auto place = [&](const position& p) {
        const piececount c = countpieces(p);
        const slicekey k = slicekeyof(p, c);
        const uint32_t index = positionindex(p, k);
        EXPECT_LT(index, slicesize(k)) << slicenumber(k);
        bynumber[slicenumber(k)].push_back(index);
    };
    // Kinds: 0 black man, 1 black king, 2 white man, 3 white king.
    std::vector<int> squares;
    const auto visit = [&](auto&& self, int first, int left) -> void {
        if (left == 0) {
            const int n = static_cast<int>(squares.size());
            int kinds = 1;
            for (int i = 0; i < n; ++i) kinds *= 4;
            for (int code = 0; code < kinds; ++code) {
                position p{0, 0, 0, 0, BLACK};
                bool legal = true;
                for (int i = 0, c = code; i < n; ++i, c /= 4) {
                    const uint32_t bit = 1u << squares[i];
                    switch (c % 4) {
                        case 0: legal &= (bit & ROW7) == 0; p.blackmen |= bit; break;
                        case 1: p.blackkings |= bit; break;
                        case 2: legal &= (bit & ROW0) == 0; p.whitemen |= bit; break;
                        default: p.whitekings |= bit; break;
                    }
                }
                if (!legal) continue;
                place(p);
                p.color = WHITE;
                place(p);
            }
            return;
        }
        for (int s = first; s < 32; ++s) {
            squares.push_back(s);
            self(self, s + 1, left - 1);
            squares.pop_back();
        }
    };
    for (int pieces = 1; pieces <= 3; ++pieces) visit(visit, 0, pieces);
    return bynumber;
}

TEST(PositionIndex, IsABijectionOnEveryPositionOfUpToThreePieces) {
    const std::map<int, std::vector<uint32_t>> bynumber = indexallsmallpositions();
    for (const auto& [number, indices] : bynumber) {
        const slicekey k = slicekeyofnumber(number);
        std::vector<bool> seen(slicesize(k), false);
        for (uint32_t index : indices) {
            ASSERT_FALSE(seen[index]) << "slice " << number << " index " << index << " named twice";
            seen[index] = true;
        }
        // The indices that name a position are exactly those placed above,
        // and each gives back a position of the slice with that index.
        for (uint32_t index = 0; index < slicesize(k); ++index) {
            position p{};
            const bool named = positionfromindex(k, index, p);
            ASSERT_EQ(named, static_cast<bool>(seen[index])) << "slice " << number << " index " << index;
            if (!named) continue;
            ASSERT_EQ(slicekeyof(p, countpieces(p)), k) << number;
            ASSERT_EQ(positionindex(p, k), index) << number;
        }
    }
    // Slices nobody placed name no position at all.
    for (int pieces = 1; pieces <= 3; ++pieces) {
        for (int n = 0; n < SLICECOUNT; ++n) {
            const slicekey k = slicekeyofnumber(n);
            if (k.bm + k.bk + k.wm + k.wk != pieces || bynumber.count(n) != 0) continue;
            for (uint32_t index = 0; index < slicesize(k); ++index) {
                position p{};
                ASSERT_FALSE(positionfromindex(k, index, p)) << "slice " << n << " index " << index;
            }
        }
    }
}

TEST(PositionIndex, LargeSlicesRoundTripAtSampledIndices) {
    // Four against four with kings and men mixed: the largest products.
    const slicekey keys[] = {{2, 2, 2, 2, 6, 6, 0}, {0, 4, 0, 4, 0, 0, 0}, {4, 0, 4, 0, 5, 6, 1}, {1, 3, 3, 1, 0, 2, 0}};
    for (const slicekey& k : keys) {
        const uint32_t size = slicesize(k);
        ASSERT_GT(size, 0u);
        int named = 0;
        for (uint32_t index = 0; index < size; index += size / 9973 + 1) {
            position p{};
            if (!positionfromindex(k, index, p)) continue;
            ++named;
            ASSERT_EQ(slicekeyof(p, countpieces(p)), k);
            ASSERT_EQ(positionindex(p, k), index);
        }
        EXPECT_GT(named, 0) << slicenumber(k);
        position p{};
        EXPECT_FALSE(positionfromindex(k, size, p));
    }
}

}  // namespace
}  // namespace vorn
