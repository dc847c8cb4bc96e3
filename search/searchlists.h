// The move lists of the search: the generator's, and in the mirrored order
// (board/mirrororder.h) when it is chosen. The table keeps a best move as
// its index in these lists; the book and the files keep the generator's
// order, which these lists do not change unless the mirrored order is on.
#pragma once

#include <cstdint>

#include "board/captures.h"
#include "board/mirrororder.h"
#include "board/moves.h"

namespace vorn {

namespace detail {
inline void addhashbonus(movelist& list, int n, int hashindex) {
    if (hashindex >= 0 && hashindex < n) list.values[hashindex] += HASHMOVEBONUS;
}
}  // namespace detail

// The captures of p, the table's move (hashindex) marked as generatecaptures marks it.
inline int searchcaptures(const position& p, movelist& list, int hashindex) {
    if (!moveorder.mirrored) return generatecaptures(p, list, hashindex);
    const int n = generatecaptures(p, list, NOHASHMOVE);
    mirrorordersides(list, n, p.color);
    detail::addhashbonus(list, n, hashindex);
    return n;
}

// The non-capture moves of p with their ordering values, as generatemoves
// gives them.
inline int searchsteps(const historytable* history, const position& p, movelist& list, int hashindex,
                       uint32_t killer) {
    if (!moveorder.mirrored) return generatemoves(history, p, list, hashindex, killer);
    const int n = generatemoves(history, p, list, NOHASHMOVE, killer);
    mirrorordermoves(list, n, p);
    detail::addhashbonus(list, n, hashindex);
    return n;
}

}  // namespace vorn
