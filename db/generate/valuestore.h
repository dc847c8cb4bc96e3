// The values of the solved materials while the databases are generated: two
// bits per position index of every stored slice, 0 for an index that names
// no position, else DB_WIN, DB_LOSS or DB_DRAW for the side to move (the true
// value, also where the side to move has a capture). Each material's values
// are kept in a file of its own between runs and jobs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/generate/materials.h"
#include "db/positionindex.h"

namespace vorn::dbgen {

// One material's values: its stored slices one after the other, each
// starting on a byte (four indices a byte, the lowest index in the low bits).
struct materialvalues {
    material m{};
    std::vector<slicekey> slices;
    std::vector<uint64_t> offsets;  // byte offset of each slice
    std::vector<uint8_t> bytes;
};

// Every material solved or loaded so far, and the slice table that finds a
// slice's bytes by its number.
struct valuestore {
    std::vector<std::unique_ptr<materialvalues>> materials;
    std::array<uint8_t*, SLICECOUNT> slices{};
    std::array<uint32_t, SLICECOUNT> sizes{};
};

// Empties the store.
void resetstore(valuestore& store);

// Room for a material's values, all 0, registered in the slice table. An
// existing record of the material is returned as it is.
materialvalues& addmaterial(valuestore& store, const material& m);

// The record of a material, or null when it is not in the store.
const materialvalues* findmaterial(const valuestore& store, const material& m);

inline int packedvalue(const uint8_t* bytes, uint32_t index) {
    return (bytes[index >> 2] >> ((index & 3) * 2)) & 3;
}

// The stored value of a position in the stored orientation (canonicalise),
// or -1 when its slice is not in the store.
inline int storedvalue(const valuestore& store, const canonicalposition& c) {
    const uint8_t* bytes = store.slices[slicenumber(c.key)];
    if (bytes == nullptr) return -1;
    return packedvalue(bytes, positionindex(c.p, c.key));
}

// The value of any position with a piece on each side, for its side to move.
int valueof(const valuestore& store, const position& p);

// The number of position indices of a material (over its stored slices).
uint64_t materialindices(const material& m);

// The file that keeps a material's values in the output folder.
std::string valuefilename(const std::string& folder, const material& m);

// Writes the values to a temporary name and renames it when complete. False,
// with the reason, when it cannot.
bool savematerial(const materialvalues& values, const std::string& folder, std::string& problem);

// Reads the bytes of a value file into a record made by addmaterial: false
// unless they hold exactly that material's values with a matching checksum
// (the record's bytes are then unspecified).
bool readvaluebytes(const uint8_t* data, size_t size, materialvalues& values);

// Loads a material's values into the store. False, with the reason, when the
// file is missing, of another material or size, or damaged; the store then
// holds no record of the material.
bool loadmaterial(valuestore& store, const material& m, const std::string& folder, std::string& problem);

// Drops a material's record (after a failed load or to free memory).
void dropmaterial(valuestore& store, const material& m);

}  // namespace vorn::dbgen
