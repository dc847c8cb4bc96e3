// The database generator's jobs: solving one material into its value file,
// assembling the database of one size from the value files, and the whole
// run for 2 to n pieces, which goes on from the materials an earlier run
// finished.
#pragma once

#include <cstdint>
#include <string>

#include "db/generate/dbwriter.h"
#include "db/generate/distancestore.h"
#include "db/generate/materials.h"
#include "db/generate/valuestore.h"

namespace vorn::dbgen {

struct generatoroptions {
    std::string folder;     // where the databases and the materials/ folder go
    int threads = 1;
    int perside = 3;        // pieces a side: 3, or 4 for a set of 7 or 8 pieces
    bool progress = true;   // progress bars on standard error
    bool quiet = false;     // no per-size lines on standard output
};

// The generator's working state: the values and the distances of the
// materials solved or loaded in this process.
struct generatorstate {
    valuestore store;
    distancestore distances;
};
extern generatorstate generator;

// Forgets every value (tests start from a clean generator).
void resetgenerator();

// Makes the folder and its materials/ folder; false, with the reason, when
// it cannot.
bool preparefolder(const std::string& folder, std::string& problem);

// One material: its value file, unless a complete one is already there. The
// value files of its dependencies are loaded as needed.
bool generatematerial(const material& m, const generatoroptions& options, std::string& problem);

// The database of n pieces from the value files of its materials, read one
// at a time (those in the store are used as they are). Where the
// files go beyond the usual limits of their size (block starts on one line,
// blocks of 2 to n pieces), a note on standard error says by how much.
bool assembledatabase(int n, const generatoroptions& options, databasefigures& figures, std::string& problem);

// Everything for 2 to n pieces: every material not yet solved, then every
// database file that is missing, then the distance pass (distancepass.h).
// Prints a line per size with its figures.
bool generatedatabases(int n, const generatoroptions& options, std::string& problem);

// One line of figures of a database on standard output.
void printfigures(int n, const databasefigures& f, const generatoroptions& options, double seconds);

// The blocks of the block files of 2..n pieces in the folder (missing files
// count 0).
int64_t blocksupto(int n, int perside, const std::string& folder);

}  // namespace vorn::dbgen
