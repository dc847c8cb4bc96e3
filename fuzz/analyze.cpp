// The analyze position: whatever piece sets, side, mode, depth and time a
// host hands over, the value stays within -2000..2000, a side without a move
// gets -2000, a position that cannot be searched gets 0 with a static
// evaluation of 0, and the status text stays within its 1024 bytes.
#include <cstdint>
#include <cstring>
#include <limits>

#include "board/moves.h"
#include "fuzz/kit/fuzzkit.h"
#include "interface/analyze.h"
#include "interface/commands.h"
#include "interface/hostboard.h"
#include "search/searchinfo.h"

namespace {

using namespace vorn;

// Input layout: 32 bytes, one per square (bit order), or, with the first
// flag bit, four raw 32-bit piece sets; then the side, the mode, the depth,
// the time budget and the flags.
constexpr size_t INPUTSIZE = 37;

constexpr double BUDGETS[] = {0.001, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 0.002, 1e-300};
constexpr int DEPTHS[] = {1, 3, 5, 0, -1, std::numeric_limits<int>::min(), 2, 4};

uint32_t word(const uint8_t* d) {
    return static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8 | static_cast<uint32_t>(d[2]) << 16 |
           static_cast<uint32_t>(d[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    char reply[REPLYSIZE];
    enginecommandtext("set hashsize 1", reply);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size != INPUTSIZE) return -1;
    const uint8_t flags = data[36];
    position p{};
    if (flags & 1) {
        p = position{word(data), word(data + 4), word(data + 8), word(data + 12), 0};
    } else {
        uint32_t* const sets[] = {&p.blackmen, &p.blackkings, &p.whitemen, &p.whitekings};
        for (int j = 0; j < 32; ++j) {
            const int kind = data[j] % 8;  // 0..3 a piece, otherwise empty
            if (kind < 4) *sets[kind] |= 1u << j;
        }
    }
    const uint8_t sidebyte = data[32];
    p.color = sidebyte < 240 ? 1 + (sidebyte & 1) : static_cast<int>(sidebyte) - 243;
    const int mode = data[33] % 3;  // time, depth, or until decided
    const int maxdepth = DEPTHS[data[34] % std::size(DEPTHS)];
    const double budget = BUDGETS[data[35] % std::size(BUDGETS)];

    const uint32_t sets[4] = {p.blackmen, p.blackkings, p.whitemen, p.whitekings};
    bool shared = false;
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) shared = shared || (sets[a] & sets[b]) != 0;
    }
    // Searching until the value is decided is bounded by depth 97 only: tried
    // on the smallest positions alone.
    if (mode > 1 && popcount(occupied(p)) > 3) return -1;

    const bool refused = (p.color != BLACK && p.color != WHITE) || popcount(blackpieces(p)) > MAXPIECESASIDE ||
                         popcount(whitepieces(p)) > MAXPIECESASIDE || shared;
    int32_t staticvalue = 12345;
    vorn::fuzz::guardedtext<STATUSTEXTSIZE> status;
    const int value = analyzebody(p, mode, maxdepth, budget, &staticvalue, status.data());
    FUZZCHECK(status.guardintact(), "the status text runs past %d bytes", STATUSTEXTSIZE);
    FUZZCHECK(status.untouched() || status.terminated(), "the status text has no terminator");
    if (refused) {
        FUZZCHECK(value == 0 && staticvalue == 0, "a position that cannot be searched got %d (static %d)", value,
                  static_cast<int>(staticvalue));
        return 0;
    }
    FUZZCHECK(value >= -2000 && value <= 2000, "analyze returned %d for %s", value, positiontext(p).c_str());
    FUZZCHECK(staticvalue != 12345, "no static evaluation for %s", positiontext(p).c_str());
    movelist list;
    if (legalmoves(p, list) == 0) {
        FUZZCHECK(value == -2000, "a side without a move got %d in %s", value, positiontext(p).c_str());
    }
    return 0;
}
