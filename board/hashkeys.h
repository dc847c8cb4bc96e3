// Position hashing: a key that chooses a transposition-table bucket and an
// independent lock that confirms an entry. Both are exclusive-or sums of fixed
// random values, one per piece kind and square, so a move updates them with
// the squares it changes only. The side to move is not hashed. The opening
// book file stores these values, so the tables must never change.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

// Indexed by piece kind (0 black man, 1 black king, 2 white man, 3 white
// king: the order of the piece sets) and bit number.
extern const uint32_t keytable[4][32];
extern const uint32_t locktable[4][32];

// Key and lock of a whole position.
void hashposition(const position& p, uint32_t& key, uint32_t& lock);

// Updates key and lock for a move made or unmade: applying the same move
// twice restores them.
inline void hashmove(const move& m, uint32_t& key, uint32_t& lock) {
    const uint32_t masks[4] = {m.blackmen, m.blackkings, m.whitemen, m.whitekings};
    for (int kind = 0; kind < 4; ++kind) {
        for (uint32_t s = masks[kind]; s; s &= s - 1) {
            const int b = bitindex(s);
            key ^= keytable[kind][b];
            lock ^= locktable[kind][b];
        }
    }
}

}  // namespace vorn
