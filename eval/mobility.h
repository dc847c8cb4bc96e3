// The room of each free king: the squares it reaches in two steps without
// standing where an enemy piece could take it, passing through its own
// kings and counting the men it could take on the way.
//
// Everything that does not depend on the king (which empty squares are safe,
// which enemy men can be taken) is worked out once per side; each king then
// adds only the squares that are unsafe because of where it stands, and
// grows its region twice.
#pragma once

#include <array>

#include "eval/bits.h"
#include "eval/terms.h"
#include "eval/weights.h"

namespace vorn::mobilitysection {

using namespace evalbits;

// The value of a free king by the size of its safe region (9 or more).
inline constexpr int32_t kingmobility[12] = {0, -25, -24, -23, -16, -13, -11, -9, -8, -9, 0, 0};

// The same by any region size a board can hold.
inline constexpr std::array<int32_t, 33> regionvalue = [] {
    std::array<int32_t, 33> v{};
    for (int n = 0; n <= 32; ++n) v[n] = kingmobility[n < 9 ? n : 9];
    return v;
}();
static_assert(regionvalue[9] == -9 && regionvalue[32] == -9 && regionvalue[1] == -25);

// The neighbours of one square, by direction as side C names them.
struct squaresteps {
    uint32_t upright, upleft, downright, downleft, around;
};
template <int C>
constexpr std::array<squaresteps, 32> steps = [] {
    using V = view<C>;
    std::array<squaresteps, 32> t{};
    for (int b = 0; b < 32; ++b) {
        const uint32_t k = 1u << b;
        t[b] = {V::upright(k), V::upleft(k), V::downright(k), V::downleft(k), neighbours(k)};
    }
    return t;
}();
static_assert(steps<BLACK>[squarebit(15)].around == sqs(10, 11, 18, 19));
static_assert(steps<WHITE>[squarebit(15)].upright == sq(11) && steps<BLACK>[squarebit(15)].upright == sq(18));

// The enemy men a king could take, by the direction it would jump them
// (downward, as side C sees the board). A region's down-left neighbours are
// the shifts of its two halves: the a-half down by 5 and the plain shift by
// 4 on the half that masks 0x0f0f0f0f; down-right the b-half by 3 and the
// plain shift on the other half. straight holds both kinds that a plain
// shift reaches.
struct takeable {
    uint32_t left, straight, right;
};

// R, its four neighbours and the men it can take: the neighbours restricted
// to the open squares, the men taken whether open or not.
template <int C>
constexpr uint32_t grow(uint32_t r, uint32_t open, const takeable& men) {
    using V = view<C>;
    const uint32_t a = r & V::m(0x0e0e0e0eu), b = r & V::m(0x70707070u);
    const uint32_t down4 = V::down(r, 4), downa = V::down(a, 5), downb = V::down(b, 3);
    const uint32_t around = V::up(r, 4) | down4 | V::up(a, 3) | downa | V::up(b, 5) | downb;
    return ((r | around) & open) | (downa & men.left) | (down4 & men.straight) | (downb & men.right);
}

template <int C>
constexpr takeable takeablemen(uint32_t left, uint32_t right) {
    using V = view<C>;
    return {left, (left & V::m(0x0f0f0f0fu)) | (right & V::m(0xf0f0f0f0u)), right};
}

// grow against the plain definition, on pseudo-random regions and men.
template <int C>
constexpr bool growagrees() {
    using V = view<C>;
    uint32_t x = 2463534242u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < 400; ++i) {
        const uint32_t r = i < 32 ? 1u << i : next() & next();
        const uint32_t open = next(), left = next(), right = next();
        const uint32_t plain = ((r | neighbours(r)) & open) | (V::downleft(r) & left) | (V::downright(r) & right);
        if (grow<C>(r, open, takeablemen<C>(left, right)) != plain) return false;
    }
    return true;
}
static_assert(growagrees<BLACK>() && growagrees<WHITE>());

template <int C>
int mobilityside(const position& p, uint32_t free) {
    using V = view<C>;
    if (!free) return 0;
    const uint32_t empty = ~occupied(p);
    const uint32_t ek = V::enemykings(p), em = V::enemymen(p);
    const uint32_t kings = V::kings(p);
    // Squares next to an enemy piece that could jump from there: men jump
    // down from above, kings from any side. A square is attacked when the
    // square across from the attacker is empty or the king's own.
    const uint32_t fromupright = V::downleft(em | ek), fromupleft = V::downright(em | ek);
    const uint32_t fromdownright = V::upleft(ek), fromdownleft = V::upright(ek);
    const uint32_t attacked = (fromupright & V::upright(empty)) | (fromupleft & V::upleft(empty)) |
                              (fromdownright & V::downright(empty)) | (fromdownleft & V::downleft(empty));
    const uint32_t safe = empty & ~attacked;
    // Enemy men with an empty square beyond them, seen from above.
    const uint32_t left = em & V::upright(empty), right = em & V::upleft(empty);
    const takeable men = takeablemen<C>(left, right);
    int v = 0;
    for (; free; free &= free - 1) {
        const int bit = std::countr_zero(free);
        const uint32_t k = 1u << bit;
        const squaresteps& s = steps<C>[bit];
        // Next to the king, unsafe because the king's square would be the
        // landing square once it moves away.
        const uint32_t through = (fromupright & s.upright) | (fromupleft & s.upleft) |
                                 (fromdownright & s.downright) | (fromdownleft & s.downleft);
        // Our other kings are passed through; the king's own square counts
        // when it is not attacked.
        const uint32_t open = (safe & ~through) | (kings ^ (k & attacked));
        const uint32_t r0 = (k | s.around) & open;
        const uint32_t r2 = grow<C>(grow<C>(r0, open, men), open, men);
        v += regionvalue[count(r2)] - evalweights.kingnocentre * static_cast<int>((r2 & CENTRE8) == 0);
    }
    return v;
}

inline int mobilityterm(const position& p, uint32_t freeblack, uint32_t freewhite) {
    return mobilityside<BLACK>(p, freeblack) - mobilityside<WHITE>(p, freewhite);
}

}  // namespace vorn::mobilitysection
