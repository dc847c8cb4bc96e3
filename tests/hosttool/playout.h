// Positions for the host programs, reached by random play from the start
// position. The generator is our own, not a standard distribution (whose
// results are the library's choice), so that one seed gives the same
// positions on Linux and on Windows.
#pragma once

#include <cstdint>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "board/position.h"

namespace vorn::hosttest {

class randomplay {
public:
    explicit randomplay(uint64_t seed) : state_(seed) {}

    // A number in 0..n-1 (n > 0).
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

// The positions after each legal move of p.
inline std::vector<position> successors(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<position> out;
    for (int i = 0; i < n; ++i) out.push_back(aftermove(p, list.moves[i]));
    return out;
}

// `count` positions with a legal move, met along random games: every
// `stride`-th ply of each game from ply `first` on; a game ends at ply 160 or
// when the side to move has no move, and the next one begins.
inline std::vector<position> playedpositions(uint64_t seed, int count, int first, int stride) {
    randomplay rng(seed);
    std::vector<position> out;
    while (static_cast<int>(out.size()) < count) {
        position p = startposition();
        for (int ply = 0; ply < 160 && static_cast<int>(out.size()) < count; ++ply) {
            movelist list;
            const int n = legalmoves(p, list);
            if (n == 0) break;
            if (ply >= first && (ply - first) % stride == 0) out.push_back(p);
            makemove(p, list.moves[rng.below(n)]);
        }
    }
    return out;
}

}  // namespace vorn::hosttest
