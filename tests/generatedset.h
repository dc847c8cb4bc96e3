// A database set the tests generate for themselves: a fresh generator, no
// progress bars and no report lines.
#pragma once

#include <string>

#include "db/generate/generator.h"

namespace vorn::testing {

// The databases of up to pieces pieces in folder, on threads threads; false,
// with the problem, when they could not be made.
inline bool generatequietly(int pieces, const std::string& folder, int threads, std::string& problem) {
    dbgen::resetgenerator();
    dbgen::generatoroptions options;
    options.folder = folder;
    options.threads = threads;
    options.progress = false;
    options.quiet = true;
    return dbgen::generatedatabases(pieces, options, problem);
}

}  // namespace vorn::testing
