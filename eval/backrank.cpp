// The back-rank values of the static evaluation: the formation rule of
// board/backrankformation.h with the evaluation's weights. (The move
// generator weighs the same things for its ordering values.)
#include "eval/backrank.h"

#include "board/backrankformation.h"

namespace vorn {
namespace {

constexpr formationweights BACKRANK = {
    .empty = 16,
    .held = {0, 11, 24, 1, -20, -2, -9, -9, -3, -5, -5, -5, -5},
    .bridge = 24,
    .fullrow = -13,
    .hole = 8,
    .lockedcorner = 78,
};

}  // namespace

int backranksource(uint32_t index) { return formationvalue(index & 0xfffu, BACKRANK); }

}  // namespace vorn
