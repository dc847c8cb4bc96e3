// Positions for property tests: reached by random play from the start, and
// random placements with kings. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "board/position.h"

namespace vorn::testing {

// Positions met along random games from the start position.
inline std::vector<position> randomgamepositions(int games, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<position> out;
    for (int g = 0; g < games; ++g) {
        position p = startposition();
        for (int ply = 0; ply < 200; ++ply) {
            out.push_back(p);
            movelist list;
            const int n = vorn::legalmoves(p, list);
            if (n == 0) break;
            makemove(p, list.moves[std::uniform_int_distribution<int>(0, n - 1)(rng)]);
        }
    }
    return out;
}

// Random placements: up to 12 pieces a side with many kings, no man on its
// crowning row, either side to move.
inline std::vector<position> randomplacements(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<position> out;
    while (static_cast<int>(out.size()) < count) {
        position p{0, 0, 0, 0, (rng() & 1) ? BLACK : WHITE};
        const int black = 1 + static_cast<int>(rng() % 12);
        const int white = 1 + static_cast<int>(rng() % 12);
        uint32_t used = 0;
        auto place = [&](bool isblack) {
            for (;;) {
                const uint32_t bit = 1u << (rng() % 32);
                if (used & bit) continue;
                const bool king = (rng() % 3) == 0 || (isblack ? (bit & ROW7) : (bit & ROW0));
                used |= bit;
                if (isblack) {
                    (king ? p.blackkings : p.blackmen) |= bit;
                } else {
                    (king ? p.whitekings : p.whitemen) |= bit;
                }
                return;
            }
        };
        for (int i = 0; i < black; ++i) place(true);
        for (int i = 0; i < white; ++i) place(false);
        out.push_back(p);
    }
    return out;
}

}  // namespace vorn::testing
