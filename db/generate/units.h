// The units both solvers work in: one pair of leading ranks of a material,
// with both sides to move. A quiet move keeps the unit or raises a leading
// rank; captures and crownings lead to other materials. So the units are
// solved in falling order of the sum of their ranks, and every move that
// leaves a unit reaches a value (and a distance) already known.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"
#include "db/generate/materials.h"
#include "db/generate/predecessors.h"
#include "db/positionindex.h"

namespace vorn::dbgen {

struct unitranks {
    material m{};
    int rb = 0;
    int rw = 0;
    bool selfmirror = false;  // both colours alike and on equal ranks
};

// The material's units in solving order (for a material that is its own
// mirror, only the pairs the databases store; the others are their mirrors).
std::vector<unitranks> unitsinorder(const material& m);

// The unit's slice with side to move (0 or 1), stored or not.
inline slicekey unitslicekey(const unitranks& u, int side) {
    return slicekey{u.m.bm, u.m.bk, u.m.wm, u.m.wk, u.rb, u.rw, side};
}

inline bool inunit(const unitranks& u, const slicekey& k) {
    return k.bmrank == u.rb && k.wmrank == u.rw && k.bm == u.m.bm && k.bk == u.m.bk && k.wm == u.m.wm && k.wk == u.m.wk;
}

// A position of the unit by its number g over both slices, the first
// slice's firstsize positions first.
struct unitplace {
    int side = 0;
    uint32_t index = 0;
};
inline unitplace placeinunit(uint64_t g, uint64_t firstsize) {
    return g < firstsize ? unitplace{0, static_cast<uint32_t>(g)} : unitplace{1, static_cast<uint32_t>(g - firstsize)};
}

// Calls visit(side, index) for each quiet predecessor of the position at
// index of the unit's slice key that lies in the unit in the stored
// orientation (for a unit that is its own mirror, the mirror's too).
template <typename visitor>
void unitpredecessors(const unitranks& u, const slicekey& key, uint32_t index, visitor visit) {
    position q;
    positionfromindex(key, index, q);
    auto inside = [&](const position& r) {
        const slicekey k = slicekeyof(r, countpieces(r));
        if (!inunit(u, k) || !iscanonical(k)) return;
        visit(k.side, positionindex(r, k));
    };
    quietpredecessors(q, inside);
    if (u.selfmirror) quietpredecessors(mirrored(q), inside);
}

}  // namespace vorn::dbgen
