// The materials of the endgame databases and their solving order.
#include "db/generate/materials.h"

#include <algorithm>

namespace vorn::dbgen {

// Names the materials, lists them in an order in which they can be solved, and tells what each one
// depends on and which slices are stored for it. Every move that changes the material takes pieces
// off or turns a man into a king, so going by fewer pieces and then fewer men puts each dependency
// before its user. Colour-swapped twins are reduced to the stored one throughout.
std::string materialname(const material& m) {
    std::string name(4, '0');
    name[0] = static_cast<char>('0' + m.bm);
    name[1] = static_cast<char>('0' + m.bk);
    name[2] = static_cast<char>('0' + m.wm);
    name[3] = static_cast<char>('0' + m.wk);
    return name;
}

bool parsematerial(const std::string& text, material& m) {
    if (text.size() != 4) return false;
    int d[4];
    for (int i = 0; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        d[i] = text[i] - '0';
    }
    // From here on m is overwritten even when the result is false; text of the wrong form leaves
    // it alone.
    m = material{d[0], d[1], d[2], d[3]};
    const int black = m.bm + m.bk, white = m.wm + m.wk;
    return black >= 1 && white >= 1 && black <= 4 && white <= 4 && isstoredmaterial(m);
}

std::vector<material> materialsofsize(int n, int perside) {
    std::vector<material> list;
    for (int bm = 0; bm <= perside; ++bm) {
        for (int bk = 0; bm + bk <= perside; ++bk) {
            for (int wm = 0; wm <= perside; ++wm) {
                for (int wk = 0; wm + wk <= perside; ++wk) {
                    const material m{bm, bk, wm, wk};
                    // The other loops allow more than can exist: with three pieces a side, for
                    // instance, a size of 7 gives an empty list.
                    if (bm + bk == 0 || wm + wk == 0 || totalpieces(m) != n || !isstoredmaterial(m)) continue;
                    list.push_back(m);
                }
            }
        }
    }
    // A promotion keeps the size and lowers the number of men, so its result comes earlier.
    // Materials with equally many men keep the loop order, which makes the list the same on each
    // run.
    std::stable_sort(list.begin(), list.end(),
                     [](const material& a, const material& b) { return totalmen(a) < totalmen(b); });
    return list;
}

std::vector<material> materialsupto(int n, int perside) {
    std::vector<material> list;
    for (int size = MINPIECES; size <= n; ++size) {
        const std::vector<material> more = materialsofsize(size, perside);
        list.insert(list.end(), more.begin(), more.end());
    }
    return list;
}

namespace {

void adddependency(std::vector<material>& list, const material& m) {
    // A side without pieces has lost, so there are no values to load.
    if (m.bm + m.bk == 0 || m.wm + m.wk == 0) return;
    const material s = storedmaterial(m);
    if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}

// What a move of the side with men `men` and kings `kings` against the
// opponent's can lead to; `make` builds the material from the four numbers
// in the mover's point of view.
template <typename make>
void moverdependencies(std::vector<material>& list, int men, int kings, int oppmen, int oppkings, make build) {
    if (men + kings == 0) return;
    if (men > 0) adddependency(list, build(men - 1, kings + 1, oppmen, oppkings));
    // Takes every mix of captured men and kings, whether or not a position allows it. For one man
    // against a man and a king, taking the king leaves 1010, or 0110 if the man also promotes;
    // taking both leaves nothing to add.
    for (int i = 0; i <= oppmen; ++i) {
        for (int j = 0; j <= oppkings; ++j) {
            if (i + j == 0) continue;
            adddependency(list, build(men, kings, oppmen - i, oppkings - j));
            if (men > 0) adddependency(list, build(men - 1, kings + 1, oppmen - i, oppkings - j));
        }
    }
}

}  // namespace

std::vector<material> dependencies(const material& m) {
    std::vector<material> list;
    moverdependencies(list, m.bm, m.bk, m.wm, m.wk,
                      [](int a, int b, int c, int d) { return material{a, b, c, d}; });
    // Here the first two numbers are White's, so they go back into the last two places: White's
    // promotion from 2010 gives build(0, 1, 2, 0), which is 2001.
    moverdependencies(list, m.wm, m.wk, m.bm, m.bk,
                      [](int a, int b, int c, int d) { return material{c, d, a, b}; });
    const material self = storedmaterial(m);
    // The dependencies are loaded before the material is solved, so it must not wait for itself.
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    return list;
}

std::vector<slicekey> storedslices(const material& m) {
    std::vector<slicekey> list;
    for (int rb = 0; rb < rankcount(m.bm); ++rb) {
        for (int rw = 0; rw < rankcount(m.wm); ++rw) {
            for (int side = 0; side < 2; ++side) {
                const slicekey k{m.bm, m.bk, m.wm, m.wk, rb, rw, side};
                if (iscanonical(k)) list.push_back(k);
            }
        }
    }
    // The writer puts index lines and codes in the order of this list, so changing the sort
    // changes the files.
    std::sort(list.begin(), list.end(),
              [](const slicekey& a, const slicekey& b) { return slicenumber(a) < slicenumber(b); });
    return list;
}

}  // namespace vorn::dbgen
