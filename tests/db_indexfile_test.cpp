// Index files: the slices a text gives, and what broken and hostile lines
// give instead (a result, a note, never a slice outside the table).
#include <gtest/gtest.h>

#include <string>

#include "db/indexfile.h"

namespace vorn {
namespace {

// Small, so that a test can write a list up to the limit. In these tests a list of 100 starts is
// refused and one of 99 is the longest taken.
constexpr int32_t MAXIDX = 100;

struct parsed {
    int32_t result;
    indexnotes notes;
};

// Each text is parsed as file number 3 with 7 as its file base, the values the slices carry back
// in filenumber and filebase.
parsed parse(const std::string& text, slicetable& table, int32_t maxidx = MAXIDX) {
    parsed p{};
    p.result = parseindextext(text, 7, 3, maxidx, table, p.notes);
    return p;
}

// The reference points into the table's own slices, so the table has to outlive it.
const dbslice& sliceof(const slicetable& t, slicekey k) { return t.slices[slicenumber(k)]; }

TEST(IndexFile, SingleValueAndBlockLines) {
    slicetable t;
    const parsed p = parse(
        "BASE1,0,1,0,2,3,b:+\nBASE1,0,1,0,2,3,w:-\n BASE0,1,0,1,0,0,b:=\n"
        "BASE2,1,1,1,5,4,w:17/1000 212\nBASE3,0,2,0,4,1,b:0/0\n"
        "BASE0,2,0,1,0,0,x:4/5 10\n 20\n\n30 BASE0,0,0,0,0,0,b:+",
        t);
    EXPECT_EQ(p.result, 19);  // the largest end block: 17 + 2
    EXPECT_EQ(p.notes.dropped, 0);
    EXPECT_EQ(p.notes.startbytes, 4 * (2 + 1 + 4));

    const dbslice& win = sliceof(t, {1, 0, 1, 0, 2, 3, 0});
    EXPECT_EQ(win.inuse, 1);
    EXPECT_EQ(win.singlevalue, 1);
    EXPECT_EQ(win.filenumber, 3);
    EXPECT_EQ(win.nblockstarts, 0);
    EXPECT_EQ(sliceof(t, {1, 0, 1, 0, 2, 3, 1}).singlevalue, 2);
    EXPECT_EQ(sliceof(t, {0, 1, 0, 1, 0, 0, 0}).singlevalue, 3);

    const dbslice& data = sliceof(t, {2, 1, 1, 1, 5, 4, 1});
    EXPECT_EQ(data.singlevalue, 0);
    EXPECT_EQ(data.startblock, 17);
    EXPECT_EQ(data.startoffset, 1000);
    EXPECT_EQ(data.filebase, 7);
    // The first block's start is implied and stored as 0, so a line with one written start gives
    // two: 0 and 212.
    ASSERT_EQ(data.nblockstarts, 2);
    EXPECT_EQ(blockstartsof(t, data)[0], 0u);
    EXPECT_EQ(blockstartsof(t, data)[1], 212u);

    // Without a list the slice still has the implied start 0, which makes one block.
    const dbslice& one = sliceof(t, {3, 0, 2, 0, 4, 1, 0});
    EXPECT_EQ(one.nblockstarts, 1);
    // Any side character but b is white; the list runs on over line breaks.
    const dbslice& many = sliceof(t, {0, 2, 0, 1, 0, 0, 1});
    ASSERT_EQ(many.nblockstarts, 4);
    EXPECT_EQ(blockstartsof(t, many)[3], 30u);
    EXPECT_EQ(sliceof(t, {0, 0, 0, 0, 0, 0, 0}).singlevalue, 1);
}

TEST(IndexFile, ALaterLineReplacesTheSlice) {
    slicetable t;
    // The second line has to clear what the first one left. A start block of 3 or a count of 3
    // starts surviving beside the single value would describe blocks the slice no longer has.
    parse("BASE0,1,0,1,0,0,b:3/4 100 200\nBASE0,1,0,1,0,0,b:-", t);
    const dbslice& s = sliceof(t, {0, 1, 0, 1, 0, 0, 0});
    EXPECT_EQ(s.singlevalue, 2);
    EXPECT_EQ(s.nblockstarts, 0);
    EXPECT_EQ(s.startblock, 0);
}

TEST(IndexFile, TheLongestListIsMaxidxMinusTwoStarts) {
    // The 98 written starts and the implied 0 make 99 blocks. The slice has 496 * 435 = 215760
    // positions, so the starts up to 980 all lie inside it and only the length of the list is
    // tested.
    std::string line = "BASE0,2,0,2,0,0,b:0/0";
    for (int i = 1; i <= 98; ++i) {
        line += ' ';
        line += std::to_string(i * 10);
    }
    slicetable t;
    EXPECT_EQ(parse(line, t).result, 99);
    EXPECT_EQ(sliceof(t, {0, 2, 0, 2, 0, 0, 0}).nblockstarts, 99);
    slicetable u;
    // One start more is a format error for the whole parse, not a dropped line.
    EXPECT_EQ(parse(line + " 990", u).result, INDEXFORMATERROR);
}

TEST(IndexFile, ASliceLargeEnoughForMoreBlocksMayListThem) {
    // Three black and three white kings: 4960 * 3654 positions, room for
    // 4426 blocks of four positions a byte.
    const slicekey k{0, 3, 0, 3, 0, 0, 0};
    // The limit is one above the longest list: 18123840 positions / 4096 gives 4424, and 3 more
    // make 4427, so 4426 blocks still fit.
    ASSERT_EQ(linelimit(k, 1000), 4960 * 3654 / 4096 + 3);
    std::string line = "BASE0,3,0,3,0,0,b:0/0";
    for (int i = 1; i <= 1089; ++i) {
        line += ' ';
        line += std::to_string(i * 4096);
    }
    slicetable t;
    // 1089 written starts and the implied one exceed the 1000 passed as maxidx. They are accepted
    // because the limit that follows from the slice's size is the larger one.
    EXPECT_EQ(parse(line, t, 1000).result, 1090);
    EXPECT_EQ(sliceof(t, k).nblockstarts, 1090);
    // More than the slice's positions can fill: refused.
    for (int i = 1090; i <= 4430; ++i) {
        line += ' ';
        line += std::to_string(i * 4096);
    }
    slicetable u;
    EXPECT_EQ(parse(line, u, 1000).result, INDEXFORMATERROR);
}

// Texts that end the parse or drop a line, and what is left of them.
TEST(IndexFile, BrokenAndHostileLines) {
    struct brokencase {
        const char* what;
        std::string text;
        int32_t result;
        int dropped;
        bool kept;  // the slice of BASE1,0,1,0,2,3,b before the damage is still there
    };
    // Put in front of the damage in nearly all cases, to show that slices read earlier survive it.
    const std::string good = "BASE1,0,1,0,2,3,b:+\n";
    // Three outcomes are told apart. Junk where a slice or value should begin ends the parse with
    // the blocks so far, 0 here. A text that breaks off inside a line is a format error. A line
    // whose numbers are out of range is dropped and parsing goes on. The bounds are tight: one
    // king each gives 32 * 31 = 992 positions, so a start of 992 is the first one outside.
    const brokencase cases[] = {
        {"empty", "", 0, 0, false},
        {"junk ends the slices", good + "junk\nBASE0,1,0,1,0,0,b:+", 0, 0, true},
        {"a head cut short", good + "BASE1,0,1", INDEXFORMATERROR, 0, true},
        {"a head without its side", good + "BASE1,0,1,0,2,3,", INDEXFORMATERROR, 0, true},
        {"a blank after the colon", good + "BASE0,1,0,1,0,0,b: +", 0, 0, true},
        {"a bad value character", good + "BASE0,1,0,1,0,0,b:?", 0, 0, true},
        {"the end after the colon", good + "BASE0,1,0,1,0,0,b:", 0, 0, true},
        {"a lone F at the end", good + "BASE0,1,0,1,0,0,b:5", INDEXFORMATERROR, 0, true},
        {"a lone F before a blank", good + "BASE0,1,0,1,0,0,b:5 BASE0,0,0,0,0,0,b:+", 0, 1, true},
        {"a count above 4", good + "BASE5,0,1,0,2,3,b:+", 0, 1, true},
        {"a negative count", good + "BASE-1,0,1,0,2,3,b:+", 0, 1, true},
        {"a rank above 6", good + "BASE1,0,1,0,7,3,b:0/0", 0, 1, true},
        {"a huge number", good + "BASE99999999999999999999,0,1,0,2,3,b:+", 0, 1, true},
        {"nine pieces", good + "BASE4,1,4,0,2,3,b:+", 0, 1, true},
        {"an offset beyond the block", good + "BASE0,1,0,1,0,0,b:0/1024", 0, 1, true},
        {"a negative offset", good + "BASE0,1,0,1,0,0,b:0/-1", 0, 1, true},
        {"a minus before a number", good + "BASE0,1,0,1,0,0,b:-3/0", 0, 0, true},  // a loss, then junk
        {"starts that fall", good + "BASE0,1,0,1,0,0,b:0/0 300 200", 0, 1, true},
        {"a repeated start", good + "BASE0,1,0,1,0,0,b:0/0 300 300", 0, 1, true},
        {"a zero start", good + "BASE0,1,0,1,0,0,b:0/0 0", 0, 1, true},
        {"a start beyond the slice", good + "BASE0,1,0,1,0,0,b:0/0 992", 0, 1, true},
        {"a block beyond 31 bits", good + "BASE0,1,0,1,0,0,b:2147483647/0", 0, 1, true},
    };
    for (const brokencase& c : cases) {
        SCOPED_TRACE(c.what);
        slicetable t;
        const parsed p = parse(c.text, t);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.notes.dropped, c.dropped);
        EXPECT_EQ(sliceof(t, {1, 0, 1, 0, 2, 3, 0}).inuse, c.kept ? 1 : 0);
        // Each dropped line leaves one note, so the notes and the counter have to agree.
        EXPECT_EQ(static_cast<int>(p.notes.lines.size()), c.dropped);
        // A key out of range must not make the table grow.
        EXPECT_EQ(t.slices.size(), static_cast<size_t>(SLICECOUNT));
    }
}

TEST(IndexFile, ABadValueEndsTheParseButKeepsTheBlocksSoFar) {
    slicetable t;
    // The result alone does not show the blocks: it is 0, while notes.blocks holds 4 + 2 = 6 from
    // the line before the bad value.
    const parsed p = parse("BASE0,1,0,1,0,0,b:4/0 100\nBASE0,2,0,1,0,0,b:?", t);
    EXPECT_EQ(p.result, 0);
    EXPECT_TRUE(p.notes.stoppedatbody);
    EXPECT_EQ(p.notes.blocks, 6);  // the slice before it still needs its blocks numbered
}

TEST(IndexFile, MissingFile) {
    slicetable t;
    indexnotes notes;
    EXPECT_EQ(parseindexfile("/nonexistent/db2.idx", 0, 0, MAXIDX, t, notes), INDEXNOFILE);
}

TEST(IndexFile, EverySliceOfUpToEightPiecesNumbersItsPositionsIn32Bits) {
    // The lookup computes indices in 32 bits.
    for (int n = 0; n < SLICECOUNT; ++n) {
        const slicekey k = slicekeyofnumber(n);
        if (k.bm + k.bk + k.wm + k.wk > 8) continue;
        // Ways to place the men of one side with the foremost exactly on the given rank: all
        // placements up to that rank less those that stay below it. One man on rank 2 gives 12 - 8
        // = 4.
        const auto men = [](int count, int rank) -> uint64_t {
            return count > 0 ? uint64_t{BINOMIAL[4 * rank + 4][count]} - BINOMIAL[4 * rank][count] : 1;
        };
        // Men of both colours are multiplied without regard to shared squares, while kings get
        // only the squares left over. A white man on rank 2 and a black king give 4 * 31 = 124.
        const uint64_t size = men(k.bm, k.bmrank) * men(k.wm, k.wmrank) *
                              (k.bk > 0 ? BINOMIAL[32 - k.bm - k.wm][k.bk] : 1) *
                              (k.wk > 0 ? BINOMIAL[32 - k.bm - k.wm - k.bk][k.wk] : 1);
        // The size is computed in 64 bits, so that a product too large for 32 bits shows here
        // instead of wrapping round.
        ASSERT_LT(size, uint64_t{1} << 32) << n;
        ASSERT_EQ(slicesize(k), size) << n;
    }
}

}  // namespace
}  // namespace vorn
