// The counter moves of the selective search: for each from-to pair of the
// opponent's last move, the quiet reply that last refuted a window after
// it. A reply that answers a given move tends to answer it again elsewhere
// in the tree (it takes the square the move left, or meets the man that
// came), where the killer only remembers the sibling's refutation.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// Ordered after the table's move and the killer, before every other quiet move.
constexpr int32_t COUNTERMOVEBONUS = 0x10000000;

struct countermovetable {
    uint32_t replies[32 * 32];  // by from * 32 + to of the last move: the reply's signature, 0 for none
};

namespace countermoves {

constexpr int NOSLOT = -1;

// The slot of the move with signature `last` that led to p (made by the side
// not to move in p), or NOSLOT when it has none: no last move, or a king's
// capture back to its own square.
inline int slot(const position& p, uint32_t last) {
    const uint32_t mover = p.color == BLACK ? whitepieces(p) : blackpieces(p);
    const uint32_t to = last & mover;
    const uint32_t from = last & ~mover;
    if (!to || !from) return NOSLOT;
    return bitindex(from) * 32 + bitindex(to);
}

inline uint32_t replyto(const countermovetable& t, const position& p, uint32_t last) {
    const int s = slot(p, last);
    return s == NOSLOT ? 0 : t.replies[s];
}

inline void note(countermovetable& t, const position& p, uint32_t last, uint32_t reply) {
    if (const int s = slot(p, last); s != NOSLOT) t.replies[s] = reply;
}

// The counter move among the n quiet moves of list goes before the others
// but after the table's move and the killer.
inline void order(movelist& list, int n, int color, uint32_t counter, uint32_t killer) {
    if (!counter || counter == killer) return;
    for (int i = 0; i < n; ++i) {
        if (signature(list.moves[i], color) == counter) {
            list.values[i] += COUNTERMOVEBONUS;
            return;
        }
    }
}

}  // namespace countermoves
}  // namespace vorn
