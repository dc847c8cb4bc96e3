// The database generator's jobs.
#include "db/generate/generator.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "db/generate/distancepass.h"
#include "db/generate/solver.h"
#include "log/progress.h"
#include "platform/platform.h"

namespace vorn::dbgen {

// The one state the jobs here share: materials that one step loads or solves are found in it by
// later steps, such as a solve that needs its dependencies.
generatorstate generator;

void resetgenerator() {
    resetstore(generator.store);
    resetdistances(generator.distances);
}

bool preparefolder(const std::string& folder, std::string& problem) {
    std::error_code error;
    // Makes missing parents too, so the folder itself comes with it; one that is already there is
    // no error.
    std::filesystem::create_directories(platform::joinpath(folder, "materials"), error);
    if (error) {
        problem = "cannot make the folder " + platform::joinpath(folder, "materials") + ": " + error.message();
        return false;
    }
    return true;
}

namespace {

// Solves the material (its dependencies in the store) and writes its file.
bool solveandsave(const material& m, const generatoroptions& options, progressbar* bar, std::string& problem) {
    const solvedcallback counted = [bar](uint64_t n) {
        if (bar != nullptr) bar->add(n);
    };
    if (!solvematerial(generator.store, m, options.threads, counted, problem)) {
        // Takes out whatever the failed solve left, so that no later step finds it in the store.
        dropmaterial(generator.store, m);
        return false;
    }
    // Relies on a successful solve having left the values in the store. They are not dropped here
    // when the file cannot be written.
    const materialvalues* values = findmaterial(generator.store, m);
    return savematerial(*values, options.folder, problem);
}

// Stops at the first dependency that cannot be loaded and puts both names before the reason. 2111
// with its white man captured leads to 2101, so the text would begin "material 2111 needs 2101: ".
bool loaddependencies(const material& m, const generatoroptions& options, std::string& problem) {
    for (const material& d : dependencies(m)) {
        if (!loadmaterial(generator.store, d, options.folder, problem)) {
            problem = "material " + materialname(m) + " needs " + materialname(d) + ": " + problem;
            return false;
        }
    }
    return true;
}

bool exists(const std::string& path) {
    // With an error code passed in, nothing is thrown for a bad path, and any error counts as not
    // there.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

void printfigures(int n, const databasefigures& f, const generatoroptions& options, double seconds) {
    std::printf("db%d: %" PRIu64 " positions: %" PRIu64 " wins, %" PRIu64 " losses, %" PRIu64
                " draws for the side to move (%" PRIu64 " with a capture to make); %" PRIu64 " slices, %" PRIu64
                " of one value; %" PRIu64 " blocks (%" PRId64 " for 2 to %d pieces); %.1f s\n",
                n, f.positions, f.wins, f.losses, f.draws, f.freepositions, f.slices, f.singlevalueslices, f.blocks,
                blocksupto(n, options.perside, options.folder), n, seconds);
    std::fflush(stdout);
}

int64_t blocksupto(int n, int perside, const std::string& folder) {
    int64_t blocks = 0;
    for (int size = MINPIECES; size <= n; ++size) {
        for (const databasefile& file : databasefiles(size, perside)) {
            std::error_code error;
            const auto bytes = std::filesystem::file_size(platform::joinpath(folder, file.name + ".cpr"), error);
            // After an error bytes is not a size, so it is used only without one. A part block
            // counts as a whole one: 3 * BLOCKSIZE + 1 bytes make 4 blocks.
            if (!error) blocks += static_cast<int64_t>((bytes + BLOCKSIZE - 1) / BLOCKSIZE);
        }
    }
    return blocks;
}

bool generatematerial(const material& m, const generatoroptions& options, std::string& problem) {
    if (!preparefolder(options.folder, problem)) return false;
    std::string ignored;
    // A failed load only means that the material has to be solved, so its reason is dropped.
    if (loadmaterial(generator.store, m, options.folder, ignored)) return true;
    if (!loaddependencies(m, options, problem)) return false;
    std::unique_ptr<progressbar> bar;
    if (options.progress) bar = std::make_unique<progressbar>(materialname(m), materialindices(m), "positions");
    return solveandsave(m, options, bar.get(), problem);
}

bool assembledatabase(int n, const generatoroptions& options, databasefigures& figures, std::string& problem) {
    if (!preparefolder(options.folder, problem)) return false;
    // Materials not in the store are read from their files one at a time.
    if (!writedatabase(generator.store, n, options.perside, options.folder, options.threads, figures, problem)) {
        return false;
    }
    // Measured on the files in the folder, so it has to come after writedatabase. The two notes
    // below only inform; the result is still true.
    const int64_t blocks = blocksupto(n, options.perside, options.folder);
    if (blocks > maxblocksupto(n)) {
        std::fprintf(stderr,
                     "vorn dbgen: note: the block files of 2 to %d pieces hold %" PRId64 " blocks, %" PRId64
                     " more than the usual %" PRId64 " (the lookup makes room for them)\n",
                     n, blocks, blocks - maxblocksupto(n), maxblocksupto(n));
    }
    if (figures.longestline > maxblockstartsperline(n)) {
        std::fprintf(stderr,
                     "vorn dbgen: note: db%d: the line %s lists %d block starts, %d more than the usual %d "
                     "(maxidx %d; the lookup takes them)\n",
                     n, figures.longestslice.c_str(), figures.longestline,
                     figures.longestline - maxblockstartsperline(n), maxblockstartsperline(n),
                     maxblockstartsperline(n) + 2);
    }
    return true;
}

// Sizes go upwards because captures lead to fewer pieces, and each size's list is in solving
// order, so a material's dependencies are solved or loaded before it. The first failure ends the
// run; a later run loads the value files already written.
bool generatedatabases(int n, const generatoroptions& options, std::string& problem) {
    if (!preparefolder(options.folder, problem)) return false;
    for (int size = MINPIECES; size <= n; ++size) {
        const double start = platform::milliseconds();
        const std::vector<material> list = materialsofsize(size, options.perside);
        uint64_t total = 0;
        for (const material& m : list) total += materialindices(m);
        std::unique_ptr<progressbar> bar;
        if (options.progress) bar = std::make_unique<progressbar>("db" + std::to_string(size), total, "positions");
        bool solvedany = false;
        for (const material& m : list) {
            std::string note;
            if (loadmaterial(generator.store, m, options.folder, note)) {
                // total counts every material, so the bar has to move past a loaded one too.
                if (bar) bar->skip(materialindices(m));
                continue;
            }
            if (!loaddependencies(m, options, problem)) return false;
            if (!solveandsave(m, options, bar.get(), problem)) return false;
            solvedany = true;
        }
        if (bar) bar->finish();
        // A newly solved material makes existing database files out of date, so they are kept only
        // when every material was loaded. Both files must be there; if either is missing, the size
        // is assembled again.
        if (!solvedany && exists(indexfilename(options.folder, size)) && exists(blockfilename(options.folder, size))) {
            if (!options.quiet) std::printf("db%d: complete in %s\n", size, options.folder.c_str());
            continue;
        }
        databasefigures figures;
        if (!assembledatabase(size, options, figures, problem)) return false;
        if (!options.quiet) printfigures(size, figures, options, (platform::milliseconds() - start) / 1000);
    }
    // Reached even when every size was already complete, since the continue above skips only the
    // assembly.
    return generatedistances(n, options, problem);
}

}  // namespace vorn::dbgen
