// The distances to conversion of the solved materials while the databases
// are generated: one byte per position index of every stored slice, the
// number of moves the winning side makes before the move that converts
// (see docs/distance.md), NODISTANCE for a draw or an index that names no
// position. Like the values, each material's distances are kept in a file
// of its own between runs and jobs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/distance.h"
#include "db/generate/materials.h"
#include "db/positionindex.h"

namespace vorn::dbgen {

struct materialdistances {
    material m{};
    std::vector<slicekey> slices;
    std::vector<uint64_t> offsets;  // first byte of each slice
    std::vector<uint8_t> bytes;
};

struct distancestore {
    std::vector<std::unique_ptr<materialdistances>> materials;
    std::array<uint8_t*, SLICECOUNT> slices{};
};

void resetdistances(distancestore& store);

// Room for a material's distances, all NODISTANCE, registered in the slice
// table; an existing record is returned as it is.
materialdistances& adddistances(distancestore& store, const material& m);
const materialdistances* finddistances(const distancestore& store, const material& m);
void dropdistances(distancestore& store, const material& m);

// The distance of a position in the stored orientation, or -1 when its
// slice is not in the store.
inline int storeddistance(const distancestore& store, const canonicalposition& c) {
    const uint8_t* bytes = store.slices[slicenumber(c.key)];
    if (bytes == nullptr) return -1;
    return bytes[positionindex(c.p, c.key)];
}

// materials/2111.dst in the output folder.
std::string distancefilename(const std::string& folder, const material& m);

// Writes the distances under a temporary name and renames the file when it
// is complete.
bool savedistances(const materialdistances& d, const std::string& folder, std::string& problem);

// The same checks over a whole file's bytes (the head, the distances and
// nothing after them) into d, a record of its material: false when they do
// not hold, d then partly overwritten.
bool readdistancebytes(const uint8_t* data, size_t size, materialdistances& d);

// Loads a material's distances; false, with the reason, when the file is
// missing, of another material or damaged (the store then has no record).
bool loaddistances(distancestore& store, const material& m, const std::string& folder, std::string& problem);

}  // namespace vorn::dbgen
