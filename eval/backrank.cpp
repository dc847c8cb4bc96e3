// The back-rank values, built from one rule a checkers player knows:
//
// - each back-row square held keeps the enemy from crowning there, but not
//   equally: square 2 is the key square, a man on 4 (the single corner)
//   guards almost nothing and only blocks the man in front of it;
// - the bridge, men on 1 and 3, covers square 2 as well;
// - men still standing on rows 1 and 2 have not developed;
// - a hole is an empty back-row square with a man of ours diagonally in
//   front of it: that man has moved on and left a way in for the enemy;
// - the locked single corner: men on 3, 4, 8, 11 and 12 jam each other while
//   the double-corner wing (1, 2, 5, 9, 10) stands empty, the worst shape
//   a side can leave behind.
//
// The back-rank table weighs these for the static evaluation; the ordering
// table weighs the same things for the move generator, which prefers to keep
// men at home (a full home row ranks highest there).
#include "eval/backrank.h"

#include "eval/bits.h"

namespace vorn {
namespace {

using evalbits::sq;
using evalbits::sqs;

struct formationweights {
    int empty;          // no men at all
    int held[13];       // a man on square 1..12
    int bridge;         // men on 1 and 3
    int fullrow;        // men on all of 1-4
    int hole;           // per hole
    int lockedcorner;   // the locked single corner
};

constexpr formationweights BACKRANK = {
    .empty = 16,
    .held = {0, 11, 24, 1, -20, -2, -9, -9, -3, -5, -5, -5, -5},
    .bridge = 24,
    .fullrow = -13,
    .hole = 8,
    .lockedcorner = 78,
};

constexpr formationweights ORDERING = {
    .empty = 8,
    .held = {0, 0, 26, 1, -28, 0, 5, 30, 26, 0, 0, 0, 0},
    .bridge = 19,
    .fullrow = 3,
    .hole = 25,
    .lockedcorner = 0,
};

constexpr int formationvalue(uint32_t men, const formationweights& w) {
    int v = w.empty;
    for (int s = 1; s <= 12; ++s) {
        if (men & sq(s)) v += w.held[s];
    }
    if (evalbits::all(men, sqs(1, 3))) v += w.bridge;
    if (evalbits::all(men, sqs(1, 2, 3, 4))) v += w.fullrow;
    for (int s = 1; s <= 4; ++s) {
        if (!(men & sq(s)) && (evalbits::frontblack(sq(s)) & men)) v -= w.hole;
    }
    if (evalbits::all(men, sqs(3, 4, 8, 11, 12)) && !(men & sqs(1, 2, 5, 9, 10))) v -= w.lockedcorner;
    return v;
}

}  // namespace

int backranksource(uint32_t index) { return formationvalue(index & 0xfffu, BACKRANK); }

int orderingsource(uint32_t index) { return formationvalue(index & 0xffu, ORDERING); }

}  // namespace vorn
