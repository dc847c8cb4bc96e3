// The host board, the position texts and their conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/hostboard.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

// The mask of one square by its printed number. Bits run against the numbers within a row: square
// 4 is bit 0 and square 1 is bit 3, so sq(4) is 1 and sq(1) is 8.
constexpr uint32_t sq(int n) { return 1u << squarebit(n); }

// Pins both directions of the numbering at corners and row ends, where a mirrored or shifted
// mapping shows first. Square 1 lies at x 6, y 0 and square 4 at x 0, y 0, so numbers rise as x
// falls; the odd rows are shifted by one, which puts square 5 at x 7.
TEST(HostBoard, CellMappingOfSquares) {
    struct cellCase {
        int square, x, y;
    };
    for (const cellCase& c : {cellCase{1, 6, 0}, {4, 0, 0}, {5, 7, 1}, {32, 1, 7}, {29, 7, 7}}) {
        const int bit = squarebit(c.square);
        EXPECT_EQ(cellx(bit), c.x) << c.square;
        EXPECT_EQ(celly(bit), c.y) << c.square;
    }
    EXPECT_EQ(squarenumber(0), 4);
    EXPECT_EQ(squarenumber(3), 1);
    EXPECT_EQ(squarenumber(7), 5);
    EXPECT_EQ(squarenumber(31), 29);
}

TEST(HostBoard, RoundTripKeepsLightCellsAndDropsUnknownCodes) {
    for (const position& p : testing::randomplacements(200, 3)) {
        hostboard board;
        // A different value in each cell, 1000 to 1063, so that a light cell that was overwritten
        // or swapped with another is noticed below.
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) board[x][y] = 1000 + 8 * x + y;  // junk everywhere
        }
        positiontoboard(p, board);
        // The piece sets start with stray bits, so the comparison fails if boardtoposition only
        // adds to what is there. The colour is filled in beforehand because the board does not
        // carry it.
        position q{0xdead, 0xbeef, 0, 0, p.color};
        boardtoposition(board, q);
        EXPECT_EQ(q, p);
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                // An odd x + y marks a light cell, which positiontoboard must leave as the host
                // had it.
                if ((x + y) % 2) {
                    EXPECT_EQ(board[x][y], 1000 + 8 * x + y);
                }
            }
        }
    }
    hostboard board = {};
    // This is the cell of square 1, so a code taken for a piece would show up as a second occupied
    // square next to the king on square 4.
    board[6][0] = 7;  // not a piece code
    board[0][0] = CELL_BLACKKING;
    position p{};
    boardtoposition(board, p);
    EXPECT_EQ(p.blackkings, sq(4));
    EXPECT_EQ(occupied(p), sq(4));
}

TEST(HostBoard, StartPositionConverts) {
    hostboard board = {};
    int color = 0;
    texttoboard("B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12", board, color);
    position p{};
    boardtoposition(board, p);
    p.color = color;
    EXPECT_EQ(p, startposition());
}

TEST(HostBoard, LenientTextReader) {
    struct textCase {
        const char* text;
        position expected;
    };
    // Expected values are in the order black men, black kings, white men, white kings, side to
    // move.
    const textCase cases[] = {
        {"B:W21:B1", {sq(1), 0, sq(21), 0, BLACK}},
        {"W:WK32:B1", {sq(1), 0, 0, sq(32), WHITE}},
        {"W:W21,22,K30:B1,2,K9", {sq(1) | sq(2), sq(9), sq(21) | sq(22), sq(30), WHITE}},
        {"B:W:B1", {sq(1), 0, 0, 0, BLACK}},                  // white has no pieces
        {"B:W5:B5", {sq(5), 0, 0, 0, BLACK}},                 // the black list is written last
        {"B:W5,K5:B1", {sq(1), 0, 0, sq(5), BLACK}},          // a square listed twice keeps its last code
        {"X:W21:B1", {sq(1), 0, sq(21), 0, BLACK}},           // anything but W is black
        {"B::W21:::B1", {sq(1), 0, sq(21), 0, BLACK}},        // runs of colons count as one
        {"B:W21,,0,33,abc,99:B1", {sq(1), 0, sq(21), 0, BLACK}},  // bad items are ignored
        {"B:B21:W1", {sq(1), 0, sq(21), 0, BLACK}},               // field 2 is white, field 3 black, whatever the letters
        {"W", {0, 0, 0, 0, WHITE}},                           // fewer than three fields: no pieces
        {"", {0, 0, 0, 0, BLACK}},
        {"B:W99999999999999999999:B1", {sq(1), 0, 0, 0, BLACK}},  // overlong numbers do not overflow
    };
    // Each board starts full of 77, so clearing is really tested. Cell [1][0] is light and
    // boardtoposition would not reveal it, hence the direct look at the board.
    for (const textCase& c : cases) {
        hostboard board;
        for (auto& column : board) {
            for (int32_t& cell : column) cell = 77;
        }
        int color = 0;
        texttoboard(c.text, board, color);
        position p{};
        boardtoposition(board, p);
        p.color = color;
        EXPECT_EQ(p, c.expected) << c.text;
        EXPECT_EQ(board[1][0], 0) << "every cell is cleared";
    }
    // Only the first 255 characters are read.
    std::string longtext = "B:W21:B1";
    // The 8 characters of the position and 300 commas put the final 2 at index 308, past the
    // limit. If it were read, black would also have a man on square 2.
    longtext += std::string(300, ',');
    longtext += "2";
    hostboard board;
    int color = 0;
    texttoboard(longtext.c_str(), board, color);
    position p{};
    boardtoposition(board, p);
    EXPECT_EQ(p.blackmen, sq(1));
    texttoboard(nullptr, board, color);
    EXPECT_EQ(color, BLACK);
}

// Each text must be refused with a message containing the given words; a refusal for another
// reason fails too. The crowning cases are a black man on 30 and a white man on 3, each on its own
// last row.
TEST(HostBoard, StrictTextReaderNamesTheFault) {
    struct badCase {
        const char* text;
        const char* mentions;
    };
    const badCase bad[] = {
        {"B:W21", "three fields"},
        {"B:W21:B1:W3", "three fields"},
        {"Q:W21:B1", "side to move"},
        {"B:X21:B1", "start with W or B"},
        {"B:W21:W1", "listed twice"},
        {"B:W21,x:B1", "\"x\""},
        {"B:W21,33:B1", "\"33\""},
        {"B:W21,:B1", "empty item"},
        {"B:W21:B21", "square 21 is listed twice"},
        {"B:W1-13:B20", "more than 12"},
        {"B:W21:B30", "would have been crowned"},
        {"B:W3:B10", "would have been crowned"},
        {"[FEN \"B:W21-32:B1-12\"]", "a PDN tag, not a position text: give the position text alone, the one between "
                                      "the quotes (B:W21-32:B1-12)"},
        {"  [FEN \"W:W21:B1\"]", "(W:W21:B1)"},
        {"[FEN", "a PDN tag, not a position text"},
    };
    for (const badCase& c : bad) {
        position p{};
        // Fresh for each case, so a message left by the previous one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(parsepositiontext(c.text, p, error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    position p{};
    // One character over the limit; the message has to state the limit itself.
    EXPECT_FALSE(parsepositiontext(std::string(256, 'B'), p, error));
    EXPECT_NE(error.find("255"), std::string::npos);

    // Ranges are accepted on input: 21-32 stands for twelve men, the most a side may have.
    ASSERT_TRUE(parsepositiontext("B:W21-32:B1-12", p, error)) << error;
    EXPECT_EQ(p, startposition());
    ASSERT_TRUE(parsepositiontext("W:B1,2,K9:W21,22,K30.", p, error)) << error;  // lists in either order, PDN's dot
    EXPECT_EQ(p, (position{sq(1) | sq(2), sq(9), sq(21) | sq(22), sq(30), WHITE}));
}

TEST(HostBoard, PositionTextRoundTrip) {
    // The writer lists white first, men before kings, squares ascending, and never shortens to
    // ranges.
    EXPECT_EQ(positiontext(startposition()), "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(positiontext(position{sq(1) | sq(2), sq(9), sq(21) | sq(22), sq(30), WHITE}), "W:W21,22,K30:B1,2,K9");
    for (const position& p : testing::randomplacements(500, 4)) {
        position q{};
        std::string error;
        // Uses the strict reader, so whatever positiontext writes for these placements must also
        // pass its checks.
        ASSERT_TRUE(parsepositiontext(positiontext(p), q, error)) << positiontext(p) << ": " << error;
        EXPECT_EQ(q, p);
    }
}

}  // namespace
}  // namespace vorn
