// Writing the distance file of n pieces (db5.dtc) from the distances of its
// materials, in the format distancefile.h reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/generate/distancestore.h"
#include "db/generate/valuestore.h"

namespace vorn::dbgen {

struct distancefigures {
    uint64_t positions = 0;  // won or lost, without a capture to make
    int longest = 0;         // the largest distance
    uint64_t slices = 0;
    uint64_t singles = 0;    // slices of one distance (or none)
    uint64_t blocks = 0;     // data blocks
    uint64_t bytes = 0;      // of the whole file
};

// The code of one slice's distances (NODISTANCE for a free position),
// appended to data, whose length so far places it in the blocks; the first
// index of each further block it reaches goes into starts.
void encodedistances(const std::vector<uint8_t>& distances, std::vector<uint8_t>& data,
                     std::vector<uint32_t>& starts);

// Writes the file under a temporary name and renames it when complete.
// Materials not in the store are read from their files one at a time.
bool writedistancefile(distancestore& store, int n, int perside, const std::string& folder, int threads,
                       distancefigures& figures, std::string& problem);

}  // namespace vorn::dbgen
