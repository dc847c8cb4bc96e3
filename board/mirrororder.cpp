// Putting move lists into the mirrored order.
#include "board/mirrororder.h"

#include <bit>

namespace vorn {

moveorderchoice moveorder;

void choosemirroredorder(bool on) { moveorder.mirrored = on ? 1 : 0; }

namespace {

// Steps in the generator's groups: kings +3, +4 from odd rows, +4 from even
// rows, +5, -5, -4 into even rows, -4 into odd rows, -3; then black men +3,
// +4 from odd rows, +4 from even rows, +5.
int blackstepgroup(int from, int to, bool king) {
    const int step = to - from;
    const bool oddrow = ((from / 4) & 1) != 0, oddtarget = ((to / 4) & 1) != 0;
    int group = 0;
    switch (step) {
        case 3: group = 0; break;
        case 4: group = oddrow ? 1 : 2; break;
        case 5: group = 3; break;
        case -5: group = 4; break;
        case -4: group = oddtarget ? 6 : 5; break;
        default: group = 7; break;  // -3
    }
    return king ? group : 8 + group;
}

// The mover's squares and the captured ones, seen from black's side.
uint64_t sideskey(const move& m, int color) {
    uint32_t own = color == BLACK ? (m.blackmen | m.blackkings) : (m.whitemen | m.whitekings);
    uint32_t other = color == BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
    if (color == WHITE) {
        own = reversebits(own);
        other = reversebits(other);
    }
    return (uint64_t{own} << 32) | other;
}

// The black place of a white step of position p: the place of its mirror.
int mirroredplace(const move& m, const position& p) {
    const uint32_t both = m.whitemen | m.whitekings;
    const int from = std::countr_zero(both & whitepieces(p)), to = std::countr_zero(both & ~whitepieces(p));
    return blackstepplace(31 - from, 31 - to, ((p.whitekings >> from) & 1) != 0);
}

template <typename KEY>
void insertionsort(movelist& list, int n, KEY key) {
    for (int i = 1; i < n; ++i) {
        const move m = list.moves[i];
        const int32_t v = list.values[i];
        const auto k = key(m);
        int j = i - 1;
        for (; j >= 0 && key(list.moves[j]) > k; --j) {
            list.moves[j + 1] = list.moves[j];
            list.values[j + 1] = list.values[j];
        }
        list.moves[j + 1] = m;
        list.values[j + 1] = v;
    }
}

}  // namespace

int blackstepplace(int from, int to, bool king) { return 32 * blackstepgroup(from, to, king) + to; }

namespace detail {

void mirrorsteps(movelist& list, int n, const position& p) {
    insertionsort(list, n, [&p](const move& m) { return mirroredplace(m, p); });
}

void sidesorder(movelist& list, int n, int color) {
    insertionsort(list, n, [color](const move& m) { return sideskey(m, color); });
}

}  // namespace detail

}  // namespace vorn
