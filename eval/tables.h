// The evaluation's tables, built once by initevaluation and read-only
// afterwards.
#pragma once

#include <algorithm>
#include <cstdint>

#include "board/backrankformation.h"
#include "board/position.h"

namespace vorn {

constexpr int MATERIALSIZE = 13 * 13 * 13 * 13;

struct evaluationtables {
    // Material from black's point of view by ((bm*13 + bk)*13 + wm)*13 + wk.
    int16_t materialtable[MATERIALSIZE];
    // Back-guard formations of the king endings: black by blackmen & 0xff,
    // white by whitemen >> 24.
    int8_t backguardblack[256];
    int8_t backguardwhite[256];
    // Back rank: black by blackmen & 0xfff, white by whitemen >> 20.
    int8_t backrankblack[4096];
    int8_t backrankwhite[4096];
};
extern evaluationtables evaltables;

// The material value of A black men, B black kings, C white men and D white
// kings, from black's point of view.
int materialentry(int a, int b, int c, int d);

// The table index of the counts. A count above 12 cannot come from a real
// game; it is read as 12 so that no edited board reaches past the table.
inline int materialindex(const piececount& c) {
    const int bm = std::min(c.bm, 12), bk = std::min(c.bk, 12), wm = std::min(c.wm, 12), wk = std::min(c.wk, 12);
    return ((bm * 13 + bk) * 13 + wm) * 13 + wk;
}


}  // namespace vorn
