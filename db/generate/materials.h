// The materials of the endgame databases: which piece counts a database of n
// pieces holds, the order in which the generator solves them, and which
// materials each one's captures and crownings lead to.
#pragma once

#include <string>
#include <vector>

#include "db/positionindex.h"

namespace vorn::dbgen {

// Piece counts in piece-set order. The databases hold every material with at
// least one piece a side and at most three a side up to six pieces (four a
// side in a set of seven or eight pieces), in the orientation of the
// lookup: black at least as strong as white (more pieces, or as many and at
// least as many kings).
struct material {
    int bm;
    int bk;
    int wm;
    int wk;
};

inline bool operator==(const material& a, const material& b) {
    return a.bm == b.bm && a.bk == b.bk && a.wm == b.wm && a.wk == b.wk;
}

constexpr int MINPIECES = 2;
constexpr int MAXPIECES = 8;
// The most pieces a side has in a set whose largest database has n pieces.
constexpr int persidefor(int n) { return n >= 7 ? 4 : 3; }

constexpr int totalpieces(const material& m) { return m.bm + m.bk + m.wm + m.wk; }
constexpr int totalmen(const material& m) { return m.bm + m.wm; }

// The material as the databases store it: black the stronger side.
constexpr bool isstoredmaterial(const material& m) {
    const int order = 4112 * (m.wk - m.bk) + 4096 * (m.wm - m.bm);
    return order <= 0;
}
constexpr material mirroredmaterial(const material& m) { return material{m.wm, m.wk, m.bm, m.bk}; }
constexpr material storedmaterial(const material& m) { return isstoredmaterial(m) ? m : mirroredmaterial(m); }
// Both colours have the same men and kings: the material is its own mirror.
constexpr bool issymmetric(const material& m) { return m.bm == m.wm && m.bk == m.wk; }

// Four digits bm bk wm wk, as in "2111".
std::string materialname(const material& m);
// Reads four digits; false for anything that is not a stored material with
// one to four pieces a side.
bool parsematerial(const std::string& text, material& m);

// The stored materials of exactly n pieces with at most perside pieces a
// side, in solving order.
std::vector<material> materialsofsize(int n, int perside);
// The same for 2..n pieces in solving order: fewer pieces first, then fewer
// men (a crowning turns a man into a king), so that every material comes
// after all those its moves lead to.
std::vector<material> materialsupto(int n, int perside);

// The stored materials that one move of either side can lead to, other than
// the material itself: captures of one or more pieces, with or without the
// capturing man crowned, and crowning steps. Materials in which a side has
// no piece are left out (that side has lost).
std::vector<material> dependencies(const material& m);

// The slices of a stored material that the databases hold (the stored
// orientation of each key), in slice-number order.
std::vector<slicekey> storedslices(const material& m);

// The leading ranks a side's men can have: 0 without men, else 0..6.
constexpr int rankcount(int men) { return men == 0 ? 1 : SLICEMAXRANK + 1; }

}  // namespace vorn::dbgen
