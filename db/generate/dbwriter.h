// Writing a database of n pieces: the index file dbn.idx and the block file
// dbn.cpr, from the values of its materials, as the lookup reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/generate/valuestore.h"

namespace vorn::dbgen {

// The usual limits of the lookup, by the largest size loaded: the block
// starts one index-file line lists (maxidx - 2) and the blocks of all block
// files of 2 to n pieces together. The lookup takes larger sets too.
int maxblockstartsperline(int n);
int64_t maxblocksupto(int n);

constexpr int BLOCKSIZE = 1024;

struct databasefigures {
    uint64_t positions = 0;       // positions of the stored slices
    uint64_t wins = 0;            // their values, for the side to move
    uint64_t losses = 0;
    uint64_t draws = 0;
    uint64_t freepositions = 0;   // positions with a capture for the side to move
    uint64_t slices = 0;
    uint64_t singlevalueslices = 0;
    uint64_t blocks = 0;
    int longestline = 0;          // most block starts on one line
    std::string longestslice;     // the head of that line
};

// The file names of the database of n pieces (n < 8) in a folder.
std::string indexfilename(const std::string& folder, int n);
std::string blockfilename(const std::string& folder, int n);

// The files of one database: "db5", or "db8_2231" for a split of eight
// pieces, and the materials it holds.
struct databasefile {
    std::string name;
    std::vector<material> materials;
};
// The files of the database of n pieces: one, or for eight pieces the 15
// splits in the order the lookup numbers them.
std::vector<databasefile> databasefiles(int n, int perside);

// Writes the files of the database of n pieces into the folder (temporary
// names, renamed when complete), material after material. The values come
// from the store, or, for a material it lacks, from the material's value
// file in the folder, loaded while its slices are coded and dropped again:
// only one material's values and codes need to be in memory. False, with
// the reason, when a material is not solved or a file cannot be written.
// Whether the files keep within the lookup's limits is for the caller to
// check with the figures.
bool writedatabase(valuestore& store, int n, int perside, const std::string& folder, int threads,
                   databasefigures& figures, std::string& problem);

}  // namespace vorn::dbgen
