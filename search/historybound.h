// The selective search keeps its history counts bounded: once a count or
// the total grows past its limit, every count is halved and the total
// worked out again. The ordering takes a count times 300 in 32 bits and
// divides by the total, so an unbounded count wraps around in a long
// search (a pair's credit passes 14 million after half a minute or so) and
// the best-credited moves would be ordered as if they had none.
#pragma once

#include <cstdint>

#include "board/history.h"

namespace vorn {

constexpr int32_t HISTORYCOUNTLIMIT = 1 << 23;      // times 300 stays below 2^32
constexpr uint32_t HISTORYTOTALLIMIT = 1u << 31;

// Halves the table when the count just credited (`credited`) or the total is
// past its limit; returns whether it did.
inline bool boundhistory(historytable& h, int32_t credited) {
    if (credited <= HISTORYCOUNTLIMIT && h.total <= HISTORYTOTALLIMIT) return false;
    uint32_t total = 0;
    for (auto& row : h.counts) {
        for (int32_t& c : row) {
            c /= 2;
            total += static_cast<uint32_t>(c);
        }
    }
    h.total = total;
    return true;
}

}  // namespace vorn
