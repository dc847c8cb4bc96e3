/*
 * Lists the pairs of leading ranks a material is solved in, highest sum first.
 */
#include "db/generate/units.h"

#include <algorithm>

namespace vorn::dbgen {

std::vector<unitranks> unitsinorder(const material& m) {
    std::vector<unitranks> units;
    for (int rb = 0; rb < rankcount(m.bm); ++rb) {
        for (int rw = 0; rw < rankcount(m.wm); ++rw) {
            // For a symmetric material (0, 1) is skipped as the mirror of (1, 0), while (1, 1)
            // stays, marked selfmirror.
            if (issymmetric(m) && rb < rw) continue;
            units.push_back(unitranks{m, rb, rw, issymmetric(m) && rb == rw});
        }
    }
    std::stable_sort(units.begin(), units.end(),
                     [](const unitranks& a, const unitranks& b) { return a.rb + a.rw > b.rb + b.rw; });
    return units;
}

}  // namespace vorn::dbgen
