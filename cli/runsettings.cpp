// vorn settings, and the settings of one run.
#include "cli/runsettings.h"

#include <cstdio>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/settings.h"
#include "interface/state.h"
#include "log/console.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

const char* evaluationname(int32_t evaluation) { return evaluation == 1 ? "learned" : "hand-tuned"; }

}  // namespace

void addsettingoptions(CLI::App& app, runsettings& run) {
    app.add_option("--threads", run.threads, "search threads for this run (default: the stored Threads)")
        ->check(CLI::Range(1, static_cast<int>(maxthreads())))
        ->type_name("N");
    app.add_option("--hash", run.hashmb, "table size in MB for this run (default: the stored Hashsize)")
        ->check(CLI::Range(HASHSIZEMIN, HASHSIZEMAX))
        ->type_name("MB");
    app.add_option("--book", run.usebook, "book mode for this run, 0: no book (default: the stored Use Book)")
        ->check(CLI::Range(0, 9))
        ->type_name("MODE");
    app.add_option("--dbpath", run.dbpath, "folder of the endgame databases (default: the stored DBpath)")
        ->type_name("DIR");
    app.add_option("--eval", run.evaluation,
                   "evaluation for this run, 0: hand-tuned, 1: learned (default: the stored Evaluation)")
        ->check(CLI::Range(0, 1))
        ->type_name("N");
}

int applysettings(const runsettings& run) {
    loadsettings();
    settings& values = interfaceglobals.values;
    if (run.threads > 0) values.threads = run.threads;
    if (run.usebook >= 0) values.usebook = run.usebook;
    // The engine chooses the evaluation of this value once it has loaded
    // the weights, as it initialises, and says so when it has none.
    if (run.evaluation >= 0) values.evaluation = usableevaluation(run.evaluation);
    if (!run.dbpath.empty()) {
        if (run.dbpath.size() > DBPATHMAX) {
            std::fprintf(stderr, "vorn: --dbpath: longer than %zu characters\n", DBPATHMAX);
            return EXITUSAGE;
        }
        values.dbpath = run.dbpath;
    }
    char reply[REPLYSIZE] = "";
    if (sethashsize(run.hashmb > 0 ? run.hashmb : values.hashsize, reply, sizeof reply) != 1) {
        std::fprintf(stderr, "vorn: %s\n", reply);
        return EXITFAILED;
    }
    // The table reports its allocation without ending the line.
    consolewrite("\n");
    return 0;
}

int settingscommand(const arguments& args) {
    CLI::App app{
        "The stored settings that the searches of every command use, and where they are stored.\n"
        "Change one with: vorn command \"set NAME VALUE\" (hashsize, threads, book, dbpath, evaluation, ...).",
        "vorn settings"};
    setupcommand(app, "vorn settings");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    loadsettings();
    const settings& s = interfaceglobals.values;
    std::printf("stored in %s\n", platform::settingslocation().c_str());
    std::printf("%-12s %d MB\n", SETTING_HASHSIZE, s.hashsize);
    std::printf("%-12s %d\n", SETTING_THREADS, s.threads);
    std::printf("%-12s %d%s\n", SETTING_USEBOOK, s.usebook, s.usebook == 0 ? " (no book)" : "");
    std::printf("%-12s %s\n", SETTING_DBPATH,
                s.dbpath.empty() ? "(none: the working directory, then beside the engine)" : s.dbpath.c_str());
    std::printf("%-12s %d MB\n", SETTING_DBCACHESIZE, s.dbcachesize);
    std::printf("%-12s %d\n", SETTING_ALLSCORES, s.allscores);
    std::printf("%-12s %d (%s)\n", SETTING_EVALUATION, s.evaluation, evaluationname(s.evaluation));
    return 0;
}

}  // namespace vorn::cli
