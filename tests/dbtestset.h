// A small database set of the tests' own: db2, db3 and db4 files with
// single-value slices, slices of several blocks, blocks shared by two
// slices, four-position bytes and runs.
#pragma once

#include <filesystem>
#include <vector>

#include "dbtestfiles.h"

namespace vorn::testing {

inline int steppeddigit(uint32_t index) { return static_cast<int>(index * 7 % 3); }

// The slices with block data, file by file (db2, db3, db4).
inline std::vector<std::vector<testslice>> testsetslices() {
    return {
        {
            {{0, 1, 0, 1, 0, 0, 0}, mixeddigit},
            {{0, 1, 1, 0, 0, 2, 1}, steppeddigit, 0, false},  // the slice of the worked example
            {{1, 0, 1, 0, 3, 2, 0}, nullptr, 3},
            {{1, 0, 1, 0, 2, 2, 0}, nullptr, 1},
        },
        {
            {{0, 2, 0, 1, 0, 0, 0}, mixeddigit},
            {{0, 2, 0, 1, 0, 0, 1}, steppeddigit, 0, false},
            {{1, 1, 1, 0, 3, 2, 0}, mixeddigit},
            {{0, 2, 1, 0, 0, 1, 1}, nullptr, 2},
        },
        {
            {{0, 2, 0, 2, 0, 0, 0}, mixeddigit},
            {{1, 1, 1, 1, 4, 3, 0}, mixeddigit},
        },
    };
}

// Writes db2..db4 into the folder; db2's data begins at byte 100 of its
// first block.
inline void writetestset(const std::filesystem::path& folder) {
    const auto files = testsetslices();
    for (size_t n = 0; n < files.size(); ++n) {
        writetestdatabase(folder, "db" + std::to_string(n + 2), buildtestdatabase(files[n], n == 0 ? 100 : 0));
    }
}

}  // namespace vorn::testing
