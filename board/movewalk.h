// The non-capture moves of one side in generation order, handed one by one
// to a visitor. Both the move list and perft walk the moves through this, so
// they cannot disagree about the order.
#pragma once

#include "board/position.h"

namespace vorn {

namespace detail {

// One step group: a move per destination bit, lowest first. `step` > 0 is an
// up step by that many bits, < 0 a down step; kingsmask selects the part of
// from | to that goes into the kings mask (the crowning row for men, every
// square for kings).
template <int COLOR, typename VISIT>
[[gnu::always_inline]] inline void stepgroup(uint32_t to, int step, uint32_t kingsmask, VISIT& visit) {
    for (; to; to &= to - 1) {
        const uint32_t t = lowestbit(to);
        const uint32_t f = step > 0 ? t >> step : t << -step;
        const uint32_t both = f | t;
        if constexpr (COLOR == BLACK) {
            visit(move{both & ~kingsmask, both & kingsmask, 0, 0});
        } else {
            visit(move{0, 0, both & ~kingsmask, both & kingsmask});
        }
    }
}

}  // namespace detail

// King steps in eight groups (up +3, +4 from odd rows, +4 from even rows,
// +5, then down -5, -4 into even rows, -4 into odd rows, -3), then man
// steps: black +3, +4 from odd rows, +4 from even rows, +5; white -4 into
// even rows, -5, -3, -4 into odd rows.
template <int COLOR, typename VISIT>
[[gnu::always_inline]] inline void walkmoves(const position& p, VISIT&& visit) {
    using detail::stepgroup;
    const uint32_t empty = emptysquares(p);
    const uint32_t kings = COLOR == BLACK ? p.blackkings : p.whitekings;
    const uint32_t men = COLOR == BLACK ? p.blackmen : p.whitemen;
    if (kings) {
        const uint32_t s = kings;
        stepgroup<COLOR>(((s & MASK_L3) << 3) & empty, 3, ~0u, visit);
        stepgroup<COLOR>(((s & MASK_ODD4) << 4) & empty, 4, ~0u, visit);
        stepgroup<COLOR>(((s & MASK_EVEN4) << 4) & empty, 4, ~0u, visit);
        stepgroup<COLOR>(((s & MASK_L5) << 5) & empty, 5, ~0u, visit);
        stepgroup<COLOR>((s >> 5) & empty & MASK_L5, -5, ~0u, visit);
        stepgroup<COLOR>((s >> 4) & empty & MASK_EVENROWS, -4, ~0u, visit);
        stepgroup<COLOR>((s >> 4) & empty & MASK_ODD4, -4, ~0u, visit);
        stepgroup<COLOR>((s >> 3) & empty & MASK_L3, -3, ~0u, visit);
    }
    if (men) {
        const uint32_t s = men;
        if constexpr (COLOR == BLACK) {
            stepgroup<COLOR>(((s & MASK_L3) << 3) & empty, 3, ROW7, visit);
            stepgroup<COLOR>(((s & MASK_ODD4) << 4) & empty, 4, 0, visit);
            stepgroup<COLOR>(((s & MASK_EVEN4) << 4) & empty, 4, ROW7, visit);
            stepgroup<COLOR>(((s & MASK_L5) << 5) & empty, 5, 0, visit);
        } else {
            stepgroup<COLOR>((s >> 4) & empty & MASK_EVENROWS, -4, ROW0, visit);
            stepgroup<COLOR>((s >> 5) & empty & MASK_L5, -5, 0, visit);
            stepgroup<COLOR>((s >> 3) & empty & MASK_L3, -3, ROW0, visit);
            stepgroup<COLOR>((s >> 4) & empty & MASK_ODD4, -4, 0, visit);
        }
    }
}

}  // namespace vorn
