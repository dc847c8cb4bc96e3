// The distance pass of the generator: after the values, the distance to
// conversion of every won and lost position, material by material in the
// solving order (materials/2111.dst), then one distance file per size
// (db5.dtc, distancefile.h). Like the values, every file is written under a
// temporary name and renamed when complete, and a run goes on from the
// files an earlier one finished.
#pragma once

#include <string>

#include "db/generate/generator.h"

namespace vorn::dbgen {

// One material's distances, unless a complete file is there. Its values and
// those of its dependencies, and the distances of its dependencies, are
// loaded as needed.
bool generatematerialdistances(const material& m, const generatoroptions& options, std::string& problem);

// The distance file of n pieces from the materials' distance files.
bool assembledistances(int n, const generatoroptions& options, std::string& problem);

// The distances of 2 to n pieces: every material without its file, then
// every distance file that is missing. A line per size with its figures.
bool generatedistances(int n, const generatoroptions& options, std::string& problem);

// The distance file of n pieces in a folder ("db5.dtc").
std::string distancefilepath(const std::string& folder, int n);

}  // namespace vorn::dbgen
