// vorn settings, and the settings of one run.
#include "cli/runsettings.h"

#include <cstdio>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/settingcommands.h"
#include "interface/settings.h"
#include "interface/settingtable.h"
#include "interface/state.h"
#include "log/console.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

// The range a flag takes: its setting's row.
CLI::Range rowrange(const char* name) {
    // The name has to be that of a row in the settings table, since the pointer is followed at
    // once. The flag's limits then follow the table without being repeated here.
    const settingrow& row = *findsetting(name);
    return CLI::Range(static_cast<int>(row.low), static_cast<int>(settinghigh(row)));
}

// A word on the value, where one helps.
std::string valuenote(const settingrow& row, const settings& s) {
    // The text goes straight after the value and its unit, so most notes begin with a space. The
    // one for an empty dbpath does not, as it stands where the value would be.
    const std::string name = row.name;
    if (name == "book" && s.usebook == 0) return " (no book)";
    if (name == "dbpath" && s.dbpath.empty()) return "(none: the working directory, then beside the engine)";
    if (name == "evaluation") return s.evaluation == 1 ? " (learned)" : " (hand-tuned)";
    if (name == "search") return s.search == 1 ? " (selective)" : " (full-width)";
    return "";
}

// Puts one flag's value over the stored one, as "set" would take it.
bool override(const char* name, const std::string& value) {
    std::string problem;
    // The problem is filled in for the message only; the caller needs just the false to stop the
    // run.
    if (overridesetting(name, value, problem)) return true;
    std::fprintf(stderr, "vorn: %s: %s\n", name, problem.c_str());
    return false;
}

}  // namespace

// The options keep references to the fields of run, so run has to live until the command line has
// been parsed. A flag that is not given leaves its field at the value that means stored.
void addsettingoptions(CLI::App& app, runsettings& run) {
    app.add_option("--threads", run.threads, "search threads for this run (default: the stored Threads)")
        ->check(rowrange("threads"))
        ->type_name("N");
    app.add_option("--hash", run.hashmb, "table size in MB for this run (default: the stored Hashsize)")
        ->check(rowrange("hashsize"))
        ->type_name("MB");
    app.add_option("--book", run.usebook, "book mode for this run, 0: no book (default: the stored Use Book)")
        ->check(rowrange("book"))
        ->type_name("MODE");
    app.add_option("--dbpath", run.dbpath, "folder of the endgame databases (default: the stored DBpath)")
        ->type_name("DIR");
    app.add_option("--eval", run.evaluation,
                   "evaluation for this run, 0: hand-tuned, 1: learned (default: the stored Evaluation)")
        ->check(rowrange("evaluation"))
        ->type_name("N");
    app.add_option("--search", run.search,
                   "search for this run, 0: full-width, 1: selective (default: the stored Search)")
        ->check(rowrange("search"))
        ->type_name("N");
}

// Threads and table size count as unset at 0 or less, but the book, evaluation and search only
// below 0, because 0 is a real choice there: --book 0 leaves usebook at 0 and overrides the stored
// mode with no book, while the default -1 skips it. The overrides are tried in turn and the first
// refused one ends the run with a usage status.
int applysettings(const runsettings& run) {
    // The load has to come first, as it fills the same values that the overrides then replace.
    loadsettings();
    // The engine chooses the evaluation once it has loaded the weights, as
    // it initialises, and says so when it has none.
    const bool good = (run.threads <= 0 || override("threads", std::to_string(run.threads))) &&
                      (run.hashmb <= 0 || override("hashsize", std::to_string(run.hashmb))) &&
                      (run.usebook < 0 || override("book", std::to_string(run.usebook))) &&
                      (run.evaluation < 0 || override("evaluation", std::to_string(run.evaluation))) &&
                      (run.search < 0 || override("search", std::to_string(run.search))) &&
                      (run.dbpath.empty() || override("dbpath", run.dbpath));
    if (!good) return EXITUSAGE;
    char reply[REPLYSIZE] = "";
    // The size is read from the values in force, after the overrides, so --hash counts here. Any
    // answer other than 1 is a failure, and the reply then holds the reason to print.
    if (sethashsize(interfaceglobals.values.hashsize, reply, sizeof reply) != 1) {
        std::fprintf(stderr, "vorn: %s\n", reply);
        return EXITFAILED;
    }
    // The table reports its allocation without ending the line.
    consolewrite("\n");
    return 0;
}

int settingscommand(const arguments& args) {
    // The list of names is part of the command's help text, so it is built from the table before
    // the app is made.
    std::string names;
    for (const settingrow& row : settingrows()) {
        // For a text setting the row's high is a limit on length, so it is shown as a number of
        // characters; the others show both ends of their range and the unit.
        const std::string range = row.kind == settingkind::text
                                      ? "at most " + std::to_string(row.high) + " characters"
                                      : std::to_string(row.low) + ".." + std::to_string(settinghigh(row)) + row.unit;
        char line[256];
        // A line longer than the buffer is cut at 255 characters rather than written past its end.
        std::snprintf(line, sizeof line, "\n  %-11s %s: %s", row.name, range.c_str(), row.meaning);
        names += line;
    }
    CLI::App app{"The stored settings that the searches of every command use, and where they are stored.\n"
                 "Change one with: vorn command \"set NAME VALUE\", NAME one of:" + names,
                 "vorn settings"};
    setupcommand(app, "vorn settings");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    // The store is read only after parsing, so asking for help or giving a wrong argument ends the
    // command without it.
    loadsettings();
    const settings& s = interfaceglobals.values;
    std::printf("stored in %s\n", platform::settingslocation().c_str());
    for (const settingrow& row : settingrows()) {
        const std::string value = settingvalue(row, s);
        // The unit is left out when the value is empty, so that it does not stand alone.
        std::printf("%-12s %s%s%s\n", row.storekey, value.c_str(), value.empty() ? "" : row.unit,
                    valuenote(row, s).c_str());
    }
    // What the load found wrong with the store: the values named keep their defaults.
    for (const std::string& problem : settingsproblems()) std::printf("problem: %s\n", problem.c_str());
    return 0;
}

}  // namespace vorn::cli
