// Late-move reductions of the selective search: how many quarter plies a
// quiet move loses for coming late in its node's order. Moves that change
// the tactics are never reduced: captures, a man's step onto the crowning
// row, a step that threatens a capture, one that answers the opponent's
// threat, and one that leaves the opponent a capture. Checkers is decided
// by shots, and a shot starts with just such a move.
#pragma once

#include <algorithm>

#include "board/captures.h"
#include "board/history.h"
#include "board/position.h"

namespace vorn {

// The first move of a node is searched to its full depth.
constexpr int FULLDEPTHMOVES = 2;
// Nodes with less depth left (quarter plies) reduce nothing.
constexpr int REDUCTIONMINDEPTH = 8;
// A reduced child keeps at least this much depth.
constexpr int REDUCEDCHILDMINDEPTH = 4;
constexpr int REDUCTIONPLIES = 32;  // the table's rows: remaining depth in plies
// A node on the principal variation reduces this much less (quarter plies).
constexpr int PVREDUCTIONCUT = 4;
// A move whose from-to pair holds more than 1/GOODHISTORYSHARE of the
// history's credit loses GOODHISTORYCUT quarter plies less; one that never
// refuted a window, once the history has something to say, loses
// NOHISTORYEXTRA more.
constexpr uint32_t GOODHISTORYSHARE = 32;
constexpr int GOODHISTORYCUT = 4;
constexpr int NOHISTORYEXTRA = 2;
constexpr uint32_t HISTORYSPEAKS = 100;
// The node's counter move (search/countermoves.h) loses this much less.
constexpr int COUNTERMOVECUT = 4;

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
    return static_cast<int>(4.0 * ln(plies) * ln(order + 1) / 2.0);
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

// The history's credit of move m's from-to pair (0 for a king's capture
// back to its own square, which has no pair).
inline uint32_t historycredit(const historytable& h, const position& p, const move& m) {
    const uint32_t sig = signature(m, p.color);
    const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
    if (!(sig & own) || !(sig & ~own)) return 0;
    return static_cast<uint32_t>(h.counts[bitindex(sig & own)][bitindex(sig & ~own)]);
}

}  // namespace lateness

// A quiet move that changes the tactics: a man's step onto the crowning
// row, one that leaves the opponent a capture, one that threatens one.
inline bool tacticalstep(const position& p, const move& m) {
    if (lateness::crowns(m, p.color)) return true;
    position child = aftermove(p, m);
    if (hascapture(child)) return true;  // the opponent may capture
    child.color ^= 3;
    return hascapture(child) != 0;       // the move threatens a capture
}

// The reduction of move m, of order `order` at a node of `adjusted` quarter
// plies; capture and threat are the node's (the side to move must capture,
// the opponent could capture).
inline int latemovereduction(const position& p, const move& m, int order, int adjusted, bool capture, bool threat) {
    if (capture || threat || order < FULLDEPTHMOVES || adjusted < REDUCTIONMINDEPTH) return 0;
    const int plies = std::min(adjusted / 4, REDUCTIONPLIES - 1);
    int r = lateness::REDUCTIONS.quarters[plies][std::min(order, MAXMOVES - 1)];
    if (r == 0 || tacticalstep(p, m)) return 0;
    r = std::min(r, adjusted - 4 - REDUCEDCHILDMINDEPTH);
    return r > 0 ? r : 0;
}

// What a node knows about how sure its order is, beyond the history.
struct orderhints {
    bool pv = false;           // the table marks the node as on the principal variation
    uint32_t countermove = 0;  // the signature of its counter move, 0 for none
};

// A reduction r > 0 of move m, adjusted by how sure the node's order is: a
// node on the principal variation, a move the history favours and the
// counter move lose less, a move that never refuted a window loses more.
// The child keeps at least REDUCEDCHILDMINDEPTH. (Sparing the killer as
// well cost nodes and gained nothing in games.)
inline int orderedreduction(int r, const historytable& h, const position& p, const move& m, const orderhints& hints,
                            int adjusted) {
    if (r <= 0) return 0;
    if (hints.pv) r -= PVREDUCTIONCUT;
    if (hints.countermove && signature(m, p.color) == hints.countermove) r -= COUNTERMOVECUT;
    if (h.total > HISTORYSPEAKS) {
        const uint32_t credit = lateness::historycredit(h, p, m);
        if (static_cast<uint64_t>(credit) * GOODHISTORYSHARE > h.total) {
            r -= GOODHISTORYCUT;
        } else if (credit == 0) {
            r += NOHISTORYEXTRA;
        }
    }
    r = std::min(r, adjusted - 4 - REDUCEDCHILDMINDEPTH);
    return r > 0 ? r : 0;
}

}  // namespace vorn
