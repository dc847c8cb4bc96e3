// vorn dbgen: generating the endgame databases.
#include <CLI/CLI.hpp>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "cli/cli.h"
#include "cli/paths.h"
#include "cli/commandline.h"
#include "db/generate/distancepass.h"
#include "db/generate/generator.h"
#include "db/databases.h"
#include "db/generate/plan.h"
#include "db/generate/verify.h"
#include "interface/hostboard.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

// Runs one job of the endgame database tool, picked by which one of eight mode options the command
// line gives. Verifying sets the databases up, looks positions up size by size and releases them
// again. The other modes share one options record (folder, threads, progress, pieces a side) and
// hand the work to the generator, which returns success or failure and leaves its reason in a
// shared text. That text is printed once at the end.
void quiet(const char*) {}

// How the lookups of a check used the cache: a set larger than the cache
// pages its blocks in from disk.
void printcacheuse() {
    // Taken after the last size is checked and before dbfree, so there is one cache line for the
    // run, not one for each size.
    const dbcachefigures f = dbcachestate();
    std::printf("cache: %" PRId64 " of %" PRId64 " blocks (%d MB); %" PRIu64 " hits, %" PRIu64
                " blocks read, %" PRIu64 " evicted; hit rate %.4f\n",
                f.slots, f.blocks, dbcachemb(), f.hits, f.blockreads, f.evictions, dbhitrate(f));
}

// Checks the databases of every size found in the folder through the
// lookup; exit status 1 when a value is wrong or missing.
int verifycommand(const std::string& folder, uint64_t sample, int threads, int64_t cachemb) {
    char progress[1024] = "";
    // The result is the largest piece count found, 0 for none; it bounds the loop below. Both
    // message callbacks are quiet, so only the results are printed.
    const int largest = dbinit(cachemb, absolutepath(folder), progress, sizeof progress, quiet, quiet);
    if (largest == 0) {
        std::fprintf(stderr, "vorn dbgen: no databases in %s\n", folder.c_str());
        dbfree();
        return 1;
    }
    bool good = true;
    // A wrong size does not end the loop: the larger ones are still checked and reported, and good
    // stays false for the exit status.
    for (int n = dbgen::MINPIECES; n <= largest; ++n) {
        const double start = platform::milliseconds();
        // The sample is 0 when --sample was not given, since the option itself takes nothing below
        // 1.
        const dbgen::verifyfigures f = dbgen::verifysize(n, sample, threads, 1);
        std::printf("db%d: %" PRIu64 " positions without a capture checked: %" PRIu64 " wins, %" PRIu64
                    " losses, %" PRIu64 " draws; %" PRIu64 " wrong, %" PRIu64 " unknown (%.1f s)\n",
                    n, f.checked, f.wins, f.losses, f.draws, f.wrong, f.unknown,
                    (platform::milliseconds() - start) / 1000);
        if (f.distancechecked > 0) {
            std::printf("db%d: %" PRIu64 " distances checked, %" PRIu64 " wrong\n", n, f.distancechecked,
                        f.distancewrong);
        }
        // Only anywrong decides the exit status; the counts above are for the reader.
        if (f.anywrong) {
            std::printf("  first: %s\n", positiontext(f.firstwrong).c_str());
            good = false;
        }
        // Standard output is usually fully buffered when it goes to a file or pipe; flushing shows
        // each size as soon as it is done.
        std::fflush(stdout);
    }
    printcacheuse();
    dbfree();
    return good ? 0 : 1;
}

}  // namespace

// Returns 0 for success or the help, 1 when the work fails, and 2 when the command line cannot be
// used.
int dbgencommand(const arguments& args) {
    CLI::App app{"Generates the endgame databases by retrograde analysis", "vorn dbgen"};
    setupcommand(app, "vorn dbgen --pieces 4 --out db");
    // Zero stands for "not given": it lies outside the ranges of --pieces, --plan and --per-side,
    // for example, so it cannot be mistaken for a user's value, and the help leaves it out as a
    // default.
    int pieces = 0, plan = 0, assemble = 0, perside = 0, sample = 0, cachemb = 0, distances = 0, assembledist = 0;
    std::string out, materialtext, verify, distancematerial;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool noprogress = false;
    // A direct run stops at 7 pieces, while the plan, distance and assembly modes go to 8.
    auto* piecesoption = app.add_option("--pieces", pieces, "generate the databases of 2 to N pieces")
                             ->check(CLI::Range(2, 7));
    auto* planoption =
        app.add_option("--plan", plan, "write the job graph for 2 to N pieces: DIR/plan.mk and DIR/plan.jobs")
            ->check(CLI::Range(2, 8));
    // Kept as text and parsed after the mode is known: 2111 is BM 2, BK 1, WM 1, WK 1, five pieces
    // in all.
    auto* materialoption =
        app.add_option("--material", materialtext, "one job of a plan: solve the material BM BK WM WK (as 2111)");
    auto* distancesoption =
        app.add_option("--distances", distances,
                       "only the distance pass for 2 to N pieces, over the values already in the folder")
            ->check(CLI::Range(2, 8));
    auto* distancematerialoption = app.add_option(
        "--distance-material", distancematerial, "one job of a plan: the distances of the material BM BK WM WK");
    auto* assembledistoption =
        app.add_option("--assemble-distances", assembledist, "one job of a plan: write the distance file of N pieces")
            ->check(CLI::Range(2, 8));
    // The help's placeholder comes from this wording: " DIR" in the description makes the
    // formatter show DIR instead of TEXT.
    auto* verifyoption = app.add_option("--verify", verify, "check the databases in DIR against their moves");
    app.add_option("--sample", sample, "with --verify: check this many positions a size, chosen at random")
        ->check(CLI::Range(1, 2000000000));
    app.add_option("--cache", cachemb, "with --verify: the cache of a 7- or 8-piece set in MB (at least 64)")
        ->check(CLI::Range(0, 1 << 20));
    auto* assembleoption =
        app.add_option("--assemble", assemble, "one job of a plan: write the database files of N pieces")
            ->check(CLI::Range(2, 8));
    app.add_option("--out", out,
                   "the folder of the databases (default: db beside the vorn program; when installed, "
                   "$XDG_DATA_HOME/vorn/db, by default ~/.local/share/vorn/db)");
    auto* threadsoption = app.add_option("--threads", threads, "threads to use (for --plan: by each job, 1 by default)")
                              ->check(CLI::Range(1, 256));
    app.add_option("--per-side", perside, "most pieces a side (3, or 4 in a set of 7 or 8 pieces)")
        ->check(CLI::Range(3, 4));
    app.add_flag("--no-progress", noprogress, "no progress bars");
    const std::vector<CLI::Option*> modes = {piecesoption,     planoption,           materialoption,
                                             assembleoption,   verifyoption,         distancesoption,
                                             distancematerialoption, assembledistoption};
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    int chosen = 0;
    for (const CLI::Option* o : modes) chosen += o->count() > 0 ? 1 : 0;
    // "--pieces 4 --out db" counts 1 and goes on; adding "--verify db" makes 2, and no mode at all
    // makes 0, both usage errors. The last branch below relies on this check.
    if (chosen != 1) {
        std::fprintf(stderr,
                     "vorn dbgen: give one of --pieces, --plan, --material, --assemble, --verify, --distances, "
                     "--distance-material, --assemble-distances\n%s",
                     app.help().c_str());
        return 2;
    }

    // Leaves before the generator's options are built: the folder to check is the one given to
    // --verify, and --out plays no part.
    if (verifyoption->count() > 0) return verifycommand(verify, static_cast<uint64_t>(sample), threads, cachemb);

    dbgen::generatoroptions options;
    options.folder = absolutepath(out.empty() ? platform::defaultdatabasefolder() : out);
    options.threads = threads;
    options.progress = !noprogress;
    std::string problem;
    bool good = true;
    if (piecesoption->count() > 0) {
        // An explicit --per-side wins; otherwise the limit follows from the piece count.
        options.perside = perside != 0 ? perside : dbgen::persidefor(pieces);
        const double start = platform::milliseconds();
        good = dbgen::generatedatabases(pieces, options, problem);
        if (good) {
            std::printf("databases of 2 to %d pieces in %s (%.1f s, %d threads)\n", pieces, options.folder.c_str(),
                        (platform::milliseconds() - start) / 1000, threads);
        }
    } else if (planoption->count() > 0) {
        // The plan is written only once the folder is ready, and problem holds the reason of
        // whichever step failed. The thread count is for each job, so the processor count is not
        // used as its default: with 16 processors and no --threads, each job gets 1.
        good = dbgen::preparefolder(options.folder, problem) &&
               dbgen::writeplan(plan, programpath(), options.folder, threadsoption->count() > 0 ? threads : 1,
                                 problem);
        if (good) {
            std::printf("%s\n%s\n", platform::joinpath(options.folder, "plan.mk").c_str(),
                        platform::joinpath(options.folder, "plan.jobs").c_str());
        }
    } else if (distancesoption->count() > 0) {
        options.perside = perside != 0 ? perside : dbgen::persidefor(distances);
        const double start = platform::milliseconds();
        good = dbgen::generatedistances(distances, options, problem);
        if (good) {
            std::printf("distances of 2 to %d pieces in %s (%.1f s, %d threads)\n", distances, options.folder.c_str(),
                        (platform::milliseconds() - start) / 1000, threads);
        }
    } else if (assembledistoption->count() > 0) {
        options.perside = perside != 0 ? perside : dbgen::persidefor(assembledist);
        good = dbgen::assembledistances(assembledist, options, problem);
    } else if (materialoption->count() > 0 || distancematerialoption->count() > 0) {
        // Both single-material modes read the same four-digit text; this flag picks values or
        // distances.
        const bool values = materialoption->count() > 0;
        const std::string& text = values ? materialtext : distancematerial;
        dbgen::material m;
        // A malformed material is a usage error, so it returns 2 here instead of reaching the
        // shared failure exit with 1.
        if (!dbgen::parsematerial(text, m)) {
            std::fprintf(stderr,
                         "vorn dbgen: \"%s\" is not a material: four digits BM BK WM WK, one to four pieces a "
                         "side, black at least as strong as white\n",
                         text.c_str());
            return 2;
        }
        good = values ? dbgen::generatematerial(m, options, problem)
                      : dbgen::generatematerialdistances(m, options, problem);
    } else {
        // Only --assemble can arrive here, as exactly one mode was given and the others are
        // handled above.
        options.perside = perside != 0 ? perside : dbgen::persidefor(assemble);
        dbgen::databasefigures figures;
        const double start = platform::milliseconds();
        good = dbgen::assembledatabase(assemble, options, figures, problem);
        if (good) dbgen::printfigures(assemble, figures, options, (platform::milliseconds() - start) / 1000);
    }
    // The common exit for a failed job of the generating modes.
    if (!good) {
        std::fprintf(stderr, "vorn dbgen: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace vorn::cli
