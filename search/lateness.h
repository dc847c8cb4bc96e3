// Late-move reductions of the selective search: how many quarter plies a
// quiet move loses for coming late in its node's order. Moves that change
// the tactics are never reduced: captures, a man's step onto the crowning
// row, a step that threatens a capture, one that answers the opponent's
// threat, and one that leaves the opponent a capture. Checkers is decided
// by shots, and a shot starts with just such a move.
#pragma once

#include <algorithm>

#include "board/captures.h"
#include "board/position.h"

namespace vorn {

// The first move of a node is searched to its full depth.
constexpr int FULLDEPTHMOVES = 1;
// Nodes with less depth left (quarter plies) reduce nothing.
constexpr int REDUCTIONMINDEPTH = 8;
// A reduced child keeps at least this much depth.
constexpr int REDUCEDCHILDMINDEPTH = 4;
constexpr int REDUCTIONPLIES = 32;  // the table's rows: remaining depth in plies

namespace lateness {

// Natural logarithm for the table, good to a few decimals for x >= 1.
constexpr double ln(double x) {
    const double y = (x - 1) / (x + 1);
    double term = y, sum = 0;
    for (int k = 1; k < 60; k += 2) {
        sum += term / k;
        term *= y * y;
    }
    return 2 * sum;
}

// Quarter plies taken from the move of order `order` (0 the first tried) at
// a node of `plies` plies left: the larger both, the more.
constexpr int reductionof(int plies, int order) {
    if (plies < 1 || order < FULLDEPTHMOVES) return 0;
    return static_cast<int>(4.0 * ln(plies) * ln(order + 1) / 1.5);
}

struct reductiontable {
    unsigned char quarters[REDUCTIONPLIES][MAXMOVES];
};

constexpr reductiontable makereductions() {
    reductiontable t{};
    for (int d = 0; d < REDUCTIONPLIES; ++d) {
        for (int i = 0; i < MAXMOVES; ++i) t.quarters[d][i] = static_cast<unsigned char>(reductionof(d, i));
    }
    return t;
}

constexpr reductiontable REDUCTIONS = makereductions();

inline bool crowns(const move& m, int color) {
    return color == BLACK ? (m.blackmen && m.blackkings) : (m.whitemen && m.whitekings);
}

}  // namespace lateness

// The reduction of move m, of order `order` at a node of `adjusted` quarter
// plies; capture and threat are the node's (the side to move must capture,
// the opponent could capture).
inline int latemovereduction(const position& p, const move& m, int order, int adjusted, bool capture, bool threat) {
    if (capture || threat || order < FULLDEPTHMOVES || adjusted < REDUCTIONMINDEPTH) return 0;
    const int plies = std::min(adjusted / 4, REDUCTIONPLIES - 1);
    int r = lateness::REDUCTIONS.quarters[plies][std::min(order, MAXMOVES - 1)];
    if (r == 0 || lateness::crowns(m, p.color)) return 0;
    position child = aftermove(p, m);
    if (hascapture(child)) return 0;  // the opponent may capture
    child.color ^= 3;
    if (hascapture(child)) return 0;  // the move threatens a capture
    r = std::min(r, adjusted - 4 - REDUCEDCHILDMINDEPTH);
    return r > 0 ? r : 0;
}

}  // namespace vorn
