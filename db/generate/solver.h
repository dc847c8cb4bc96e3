// Retrograde analysis of one material: the exact value of every position of
// its stored slices for the side to move (win, loss or draw with no move
// limit and no repetition rule), given the values of the materials its
// captures and crownings lead to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "db/generate/materials.h"
#include "db/generate/valuestore.h"

namespace vorn::dbgen {

// Called now and then with the number of position indices solved since the
// last call.
using solvedcallback = std::function<void(uint64_t)>;

// Solves the material into the store (its record is made when missing). The
// stored materials of dependencies(m) must be in the store; false, with the
// reason, when one is not.
bool solvematerial(valuestore& store, const material& m, int threads, const solvedcallback& solved,
                   std::string& problem);

}  // namespace vorn::dbgen
