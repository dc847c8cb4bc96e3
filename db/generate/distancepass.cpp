// The distance pass of the generator.
#include "db/generate/distancepass.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "db/generate/distancesolver.h"
#include "db/generate/distancewriter.h"
#include "log/progress.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

// Runs the distance pass on the stores of the shared generator object: each material is loaded
// from its file or solved and saved, and a size's materials are then combined into one distance
// file. generatedistances climbs through the sizes and leaves what it loaded or solved in memory,
// where later materials and the assembly find it. Solving a material never starts the solving of
// another, so its dependencies' distances must already be in memory or in the folder.
bool exists(const std::string& path) {
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent, and the caller then assembles the file again.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool loadvalues(const material& m, const generatoroptions& options, std::string& problem) {
    std::string why;
    if (loadmaterial(generator.store, m, options.folder, why)) return true;
    problem = "material " + materialname(m) + " has no values (" + why + ")";
    return false;
}

// The values of the material and its dependencies, the distances of the
// dependencies.
bool loadinputs(const material& m, const generatoroptions& options, std::string& problem) {
    if (!loadvalues(m, options, problem)) return false;
    for (const material& d : dependencies(m)) {
        if (!loadvalues(d, options, problem)) return false;
        std::string why;
        // A dependency's distances are only loaded here, never computed, so a missing file ends
        // the run for this material and the reason names both materials.
        if (!loaddistances(generator.distances, d, options.folder, why)) {
            problem = "material " + materialname(m) + " needs the distances of " + materialname(d) + ": " + why;
            return false;
        }
    }
    return true;
}

bool solveandsave(const material& m, const generatoroptions& options, progressbar* bar, std::string& problem) {
    if (!loadinputs(m, options, problem)) return false;
    const solvedcallback counted = [bar](uint64_t n) {
        if (bar != nullptr) bar->add(n);
    };
    if (!solvedistances(generator.store, generator.distances, m, options.threads, counted, problem)) return false;
    // A successful solve leaves the material's record in the store, so the result of finddistances
    // can be dereferenced here; after a failed solve the record is gone and this line is not
    // reached.
    return savedistances(*finddistances(generator.distances, m), options.folder, problem);
}

// Distances of materials with fewer than n - 2 pieces are no longer needed
// by a size of n pieces (a capture takes at most two of three a side
// without ending the game, and three of four).
void dropsmaller(int n) {
    // The materials are copied to a list first, because dropdistances erases from the very vector
    // this loop walks and destroys the record holding the material.
    std::vector<material> old;
    for (const auto& d : generator.distances.materials) {
        // For n = 8 this drops records of up to 4 pieces and keeps those of 5, which a capture of
        // three still reaches.
        if (totalpieces(d->m) < n - 3) old.push_back(d->m);
    }
    for (const material& m : old) dropdistances(generator.distances, m);
}

}  // namespace

std::string distancefilepath(const std::string& folder, int n) {
    return platform::joinpath(folder, "db" + std::to_string(n) + ".dtc");
}

bool generatematerialdistances(const material& m, const generatoroptions& options, std::string& problem) {
    if (!preparefolder(options.folder, problem)) return false;
    std::string ignored;
    // A failed load is no error here: its reason is discarded and the material is solved instead.
    // Distances already in memory also count as done, without a look at the file.
    if (loaddistances(generator.distances, m, options.folder, ignored)) return true;
    std::unique_ptr<progressbar> bar;
    if (options.progress) bar = std::make_unique<progressbar>("dtc " + materialname(m), materialindices(m), "positions");
    const bool good = solveandsave(m, options, bar.get(), problem);
    if (bar && good) bar->finish();
    return good;
}

bool assembledistances(int n, const generatoroptions& options, std::string& problem) {
    if (!preparefolder(options.folder, problem)) return false;
    distancefigures figures;
    const double start = platform::milliseconds();
    if (!writedistancefile(generator.distances, n, options.perside, options.folder, options.threads, figures,
                           problem)) {
        return false;
    }
    if (!options.quiet) {
        std::printf("db%d.dtc: %" PRIu64 " won or lost positions without a capture to make, the longest %d moves "
                    "before the conversion; %" PRIu64 " slices, %" PRIu64 " of one distance; %" PRIu64
                    " blocks (%.1f MB); %.1f s\n",
                    n, figures.positions, figures.longest, figures.slices, figures.singles, figures.blocks,
                    static_cast<double>(figures.bytes) / 1048576.0, (platform::milliseconds() - start) / 1000);
        std::fflush(stdout);
    }
    return true;
}

bool generatedistances(int n, const generatoroptions& options, std::string& problem) {
    if (!preparefolder(options.folder, problem)) return false;
    for (int size = MINPIECES; size <= n; ++size) {
        dropsmaller(size);
        const std::vector<material> list = materialsofsize(size, options.perside);
        uint64_t total = 0;
        for (const material& m : list) total += materialindices(m);
        std::unique_ptr<progressbar> bar;
        if (options.progress) bar = std::make_unique<progressbar>("dtc" + std::to_string(size), total, "positions");
        bool solvedany = false;
        const double start = platform::milliseconds();
        for (const material& m : list) {
            std::string note;
            // Finished materials are loaded rather than just passed over, since larger materials
            // and the assembly of this size read them from the store. The bar's total includes
            // them, so their positions are reported as skipped.
            if (loaddistances(generator.distances, m, options.folder, note)) {
                if (bar) bar->skip(materialindices(m));
                continue;
            }
            if (!solveandsave(m, options, bar.get(), problem)) return false;
            solvedany = true;
        }
        if (bar) bar->finish();
        if (!options.quiet && solvedany) {
            std::printf("dtc%d: distances of %zu materials in %.1f s\n", size, list.size(),
                        (platform::milliseconds() - start) / 1000);
        }
        // The lookup reads distance files of up to seven pieces.
        if (size > 7) continue;
        // An existing distance file is kept only if every material of the size was loaded. If even
        // one of them was solved in this run, the file may hold older distances and is written
        // again.
        if (!solvedany && exists(distancefilepath(options.folder, size))) {
            if (!options.quiet) std::printf("db%d.dtc: complete in %s\n", size, options.folder.c_str());
            continue;
        }
        if (!assembledistances(size, options, problem)) return false;
    }
    return true;
}

}  // namespace vorn::dbgen
