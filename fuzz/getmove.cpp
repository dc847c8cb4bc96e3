// The host board of getmove: whatever the host hands over (any cell codes,
// any side, any time budget and information bits), the status text stays
// within its 1024 bytes, the cells off the playing squares are never touched,
// and the board comes back unchanged or as a legal successor.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "board/moves.h"
#include "fuzz/kit/fuzzkit.h"
#include "interface/commands.h"
#include "interface/getmove.h"
#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/searchinfo.h"

namespace {

using namespace vorn;

// Input layout: 32 bytes, one per playing square (bit order); then the side,
// the time budget, the information bits and the play-now flag.
constexpr size_t INPUTSIZE = 36;

constexpr double BUDGETS[] = {0.001, 0.002, 0.0, -1.0, 1e-9, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity(), 0.003};

int32_t cellcode(uint8_t b) {
    switch (b & 7) {
        case 3: return CELL_WHITEMAN;
        case 4: return CELL_BLACKMAN;
        case 5: return CELL_WHITEKING;
        case 6: return CELL_BLACKKING;
        case 7: return static_cast<int32_t>(b >> 3) - 4;  // any code, known ones among them
        default: return CELL_EMPTY;
    }
}

bool sameboard(const int32_t a[8][8], const int32_t b[8][8]) { return std::memcmp(a, b, 64 * sizeof(int32_t)) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    char reply[REPLYSIZE];
    enginecommandtext("set hashsize 1", reply);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size != INPUTSIZE) return -1;
    int32_t board[8][8];
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) board[x][y] = 1000 + 8 * x + y;  // off the playing squares: must stay
    }
    for (int j = 0; j < 32; ++j) board[cellx(j)][celly(j)] = cellcode(data[j]);
    const uint8_t sidebyte = data[32];
    const int color = sidebyte < 240 ? 1 + (sidebyte & 1) : static_cast<int>(sidebyte) - 243;  // -3..12
    const double budget = BUDGETS[data[33] % std::size(BUDGETS)];
    const uint8_t bits = data[34];
    const int info = (bits & 1 ? INFO_NEWGAME : 0) | (bits & 2 ? INFO_HARDISMAXTIME : 0) |
                     (bits & 4 ? INFO_ALLSCORES : 0) | (bits & 8 ? INFO_HARDTENTIMES : 0) |
                     (bits & 16 ? INFO_CLEARTABLE : 0) | (bits & 0x20 ? 0x40 : 0);
    int32_t playnow = data[35] & 1;

    int32_t before[8][8];
    std::memcpy(before, board, sizeof board);
    position p{};
    boardtoposition(board, p);
    p.color = color;

    vorn::fuzz::guardedtext<STATUSTEXTSIZE> status;
    const int result = getmovebody(board, color, budget, status.data(), &playnow, info);
    FUZZCHECK(result >= CLAIM_DRAW && result <= CLAIM_NONE, "getmove returned %d", result);
    FUZZCHECK(status.guardintact(), "the status text runs past %d bytes", STATUSTEXTSIZE);
    FUZZCHECK(status.terminated(), "the status text has no terminator within %d bytes", STATUSTEXTSIZE);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            if ((x + y) % 2 != 0) FUZZCHECK(board[x][y] == 1000 + 8 * x + y, "cell %d,%d off the board written", x, y);
        }
    }

    const bool same = sameboard(board, before);

    const bool refused = (color != BLACK && color != WHITE) || popcount(blackpieces(p)) > MAXPIECESASIDE ||
                         popcount(whitepieces(p)) > MAXPIECESASIDE;
    if (refused) {
        FUZZCHECK(sameboard(board, before) && result == CLAIM_NONE, "a refused board was changed or claimed (%d)",
                  result);
        return 0;
    }
    movelist list;
    const int count = legalmoves(p, list);
    if (count == 0) {
        FUZZCHECK(same && result == CLAIM_LOSS, "without a legal move: board changed %d, claim %d", !same, result);
        return 0;
    }
    if (same) return 0;  // no move played (an initialisation that failed says so in the status)
    bool successor = false;
    for (int i = 0; i < count && !successor; ++i) {
        int32_t expected[8][8];
        std::memcpy(expected, before, sizeof before);
        changestoboard(p, aftermove(p, list.moves[i]), expected);
        successor = sameboard(board, expected);
    }
    FUZZCHECK(successor, "the board returned is no legal successor (%s)", positiontext(p).c_str());
    return 0;
}
