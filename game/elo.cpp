// The Elo difference a match score stands for.
#include "game/elo.h"

#include <cmath>

namespace vorn {

double elodifference(double score) {
    if (score <= 0) return -999.0;
    if (score >= 1) return 999.0;
    // A score of 0.75 gives 1 / 0.75 - 1 = 0.333, whose logarithm is -0.477, so about +191.
    return -400.0 * std::log10(1.0 / score - 1.0);
}

eloestimate estimateelo(int wins, int draws, int losses) {
    eloestimate e;
    e.games = wins + draws + losses;
    const double n = e.games;
    e.score = (wins + 0.5 * draws) / n;
    const double s = e.score;
    const double variance = (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
    const double margin = 1.96 * std::sqrt(variance / n);
    e.elo = elodifference(s);
    // A bound pushed to 0 or below, or to 1 or above, becomes -999 or 999 through elodifference.
    e.low = elodifference(s - margin);
    e.high = elodifference(s + margin);
    return e;
}

}  // namespace vorn
