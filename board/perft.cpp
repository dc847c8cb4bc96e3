// Perft. The fast count walks the same lists in the same order as the search
// does, but counts the last ply by population counts instead of writing it.
#include "board/perft.h"

#include "board/captures.h"
#include "board/moves.h"
#include "board/movewalk.h"

namespace vorn {
namespace {

template <int COLOR>
uint64_t perftcount(const position& p, int depth) {
    const bool capture = hascapturefor<COLOR>(p);
    if (depth <= 1) return static_cast<uint64_t>(capture ? countcapturesfor<COLOR>(p) : countmovesfor<COLOR>(p));
    uint64_t total = 0;
    if (capture) {
        movelist list;
        const int count = generatecaptures(p, list, 0);
        for (int i = 0; i < count; ++i) total += perftcount<COLOR ^ 3>(aftermove(p, list.moves[i]), depth - 1);
    } else {
        walkmoves<COLOR>(p, [&](const move& m) { total += perftcount<COLOR ^ 3>(aftermove(p, m), depth - 1); });
    }
    return total;
}

uint64_t orderedcount(const historytable* history, const position& p, int depth) {
    movelist list;
    int count = hascapture(p) ? generatecaptures(p, list, 0) : 0;
    if (count == 0) count = generatemoves(history, p, list, 0, 0);
    if (depth <= 1) return static_cast<uint64_t>(count);
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += orderedcount(history, aftermove(p, list.moves[i]), depth - 1);
    return total;
}

}  // namespace

uint64_t perft(const position& p, int depth) {
    if (depth < 1) return 0;
    return p.color == BLACK ? perftcount<BLACK>(p, depth) : perftcount<WHITE>(p, depth);
}

uint64_t perftwithordering(const position& p, int depth) {
    if (depth < 1) return 0;
    const historytable empty{};  // no history: the values of a fresh search
    return orderedcount(&empty, p, depth);
}

}  // namespace vorn
