// Values in words.
#include "cli/valuetext.h"

#include <cstdio>
#include <cstdlib>

#include "eval/weights.h"
#include "search/score.h"

namespace vorn::cli {
namespace {

// The evaluation halves the sum of its terms (rounding to an even number),
// so a man ahead is worth half the man value in its answers: about 90.
constexpr double MANUNITS = evalweights.manvalue / 2.0;
// The databases' won positions score about 1200 and more (less where the
// loser keeps many pieces); the evaluation's terms alone stay below this.
constexpr int DATABASEWIN = 1150;

}  // namespace

std::string pliestext(int plies) { return std::to_string(plies) + (plies == 1 ? " ply" : " plies"); }

std::string valuetext(int value) {
    const int size = std::abs(value);
    if (decided(value)) {
        const int plies = WINSCORE - size;
        return std::string(value > 0 ? "win" : "loss") + " in " + pliestext(plies);
    }
    if (size >= DATABASEWIN) return value > 0 ? "database win" : "database loss";
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", value / MANUNITS);
    return value == 0 ? "0.00" : text;
}

}  // namespace vorn::cli
