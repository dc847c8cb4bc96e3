// Setting up the distance files beside the value files: each one found for
// a size whose values are in use gets its slot, global block numbers after
// those before it, and its slices in the distance table. A file that is
// missing or damaged leaves the values as they are; the set-up says so in
// one line.
#pragma once

#include <cstdint>
#include <string>

#include "db/databasestate.h"

namespace vorn {

// Of the cache that holds every block of a set of up to six pieces, the
// distance blocks take at most this many slots beyond the value blocks (the
// rest is read from the files when needed).
constexpr int64_t DISTANCECACHESLOTS = 32768;

// Opens the distance files of the sizes 2..largest whose value files are
// open; the blocks of all files may not go beyond blockbound. Returns the
// note on the files missing or left out ("" when all are there, or when
// there is none at all, as in a folder of values only).
std::string opendistancefiles(databasestate& db, int64_t blockbound);

// Forgets the distance table.
void cleardistances(distancetable& t);

}  // namespace vorn
