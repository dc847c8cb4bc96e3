// The learned evaluation's weights file: a header, the nonzero weights as
// (index, opening, ending) entries in rising index order, and a checksum.
// Reading checks every part; a file that fails any check is not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "eval/learned/patterns.h"

namespace vorn::learned {

// Weights are stored in quarter units of the search's scale.
constexpr int WEIGHTUNITS = 4;

// The opening and ending weight of one feature, side by side so that one
// lookup fetches both.
struct weightpair {
    int16_t opening;
    int16_t ending;
};

// A full table: WEIGHTCOUNT pairs, or empty.
using weighttable = std::vector<weightpair>;

constexpr char WEIGHTSMAGIC[8] = {'V', 'O', 'R', 'N', 'L', 'R', 'N', '1'};
constexpr uint32_t WEIGHTSVERSION = 3;  // 2: nine windows; 3: and the whole-board tables
constexpr size_t WEIGHTSHEADER = 8 + 4 + 4 + 4;  // magic, version, weight count, entries
constexpr size_t WEIGHTSENTRY = 8;               // index, opening, ending
constexpr size_t WEIGHTSTRAILER = 4;             // checksum

// Where the weights are looked for below a folder, as the book is, and
// their name in the data folder of an installed engine.
constexpr char WEIGHTSFILE[] = "engines/learned.bin";
constexpr char INSTALLEDWEIGHTSFILE[] = "learned.bin";

// The checksum of the file's bytes before the trailer (FNV-1a, 32 bits).
uint32_t weightschecksum(const uint8_t* data, size_t size);

// Reads a whole file's bytes into table (resized to WEIGHTCOUNT), of this
// layout or the nine windows alone. False, with why naming the first
// problem, for a short or damaged file or one of another layout; table is
// then left empty.
bool readweights(const uint8_t* data, size_t size, weighttable& table, std::string& why);

// The earlier layout, the nine windows alone: its weights are the first
// WINDOWCOUNT of this one's, and a file of it reads as this layout with
// the whole-board tables at zero, which gives the values it always gave.
constexpr uint32_t WINDOWSVERSION = 2;

// The bytes of a weights file for a full table.
std::vector<uint8_t> weightsbytes(const weighttable& table);

// Writes the file under a temporary name beside it and renames it into
// place when complete; false, leaving no temporary, when it cannot.
bool writeweightsfile(const std::string& path, const weighttable& table);

// Loads the first of the files that opens into table. False, with why, when
// none opens or the file cannot be used; path names the file that was tried.
bool loadweightsfile(const std::vector<std::string>& paths, weighttable& table, std::string& path,
                     std::string& why);

}  // namespace vorn::learned
