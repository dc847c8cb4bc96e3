// The distance pass over one solved material: for every won and every lost
// position of its stored slices, the distance to conversion (distance.h),
// given its values and the values and distances of the materials its moves
// lead to.
#pragma once

#include <string>

#include "db/generate/distancestore.h"
#include "db/generate/materials.h"
#include "db/generate/solver.h"
#include "db/generate/valuestore.h"

namespace vorn::dbgen {

// Fills the material's record in the distance store (made when missing).
// The values of the material and of dependencies(m) must be in the value
// store, the distances of dependencies(m) in the distance store; false,
// with the reason, when one is not, or when a distance would exceed
// MAXDISTANCE.
bool solvedistances(const valuestore& values, distancestore& distances, const material& m, int threads,
                    const solvedcallback& solved, std::string& problem);

}  // namespace vorn::dbgen
