// The command line as a Unix user meets it: every subcommand's help on
// standard output with exit status 0, usage errors on standard error with
// exit status 2 naming the option, and standard output carrying only a
// command's answer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/runprogram.h"

namespace vorn {
namespace {

using testing::programoutput;
using testing::runcommandline;
using testing::runvorn;

// What the program wrote on standard error alone, and its exit status.
programoutput runvornerrors(const std::string& arguments) {
    return runcommandline(std::string(VORN_CLI_PATH) + " " + arguments + " 2>&1 >/dev/null </dev/null");
}

// Every subcommand, as the user names it.
constexpr const char* SUBCOMMANDS[] = {
    "move",  "analyze", "eval",       "moves",     "perft", "db",    "play",     "match",   "pdn",   "annotate",
    "bench", "book",    "book build", "book show", "dbgen", "serve", "settings", "command", "about", "selfplay", "train",
};

TEST(CliUsage, EveryCommandHasHelpOnStandardOutput) {
    for (const char* name : SUBCOMMANDS) {
        for (const char* flag : {"-h", "--help"}) {
            SCOPED_TRACE(std::string(name) + " " + flag);
            const programoutput r = runvorn(std::string(name) + " " + flag, true);
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_NE(r.out.find("Usage: vorn " + std::string(name)), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("Example:\n  vorn " + std::string(name)), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("-h,--help"), std::string::npos) << r.out;
        }
    }
}

TEST(CliUsage, ABadOptionIsNamedOnStandardErrorWithStatus2) {
    for (const char* name : SUBCOMMANDS) {
        SCOPED_TRACE(name);
        // "command" sends what it is given to the engine: it has no options.
        if (std::string(name) == "command") continue;
        const programoutput errors = runvornerrors(std::string(name) + " --no-such-option");
        EXPECT_EQ(errors.status, 2) << errors.out;
        EXPECT_NE(errors.out.find("--no-such-option"), std::string::npos) << errors.out;
        const programoutput output = runvorn(std::string(name) + " --no-such-option", true);
        EXPECT_EQ(output.out, "");
    }
}

TEST(CliUsage, AValueOutOfRangeSaysWhy) {
    struct refusal {
        const char* arguments;
        const char* message;
    };
    const refusal refusals[] = {
        {"move start --time 1e9", "--time 1e9: at most 3600 seconds"},
        {"move start --time soon", "--time soon: not a number of seconds"},
        {"analyze start --threads 0", "--threads"},
        {"analyze start --depth 3 --solve", "excludes"},
        {"perft start x", "DEPTH x"},
        {"play --time -1", "--time -1"},
        {"book shw start", "ACTION shw"},
    };
    for (const refusal& c : refusals) {
        SCOPED_TRACE(c.arguments);
        const programoutput r = runvornerrors(c.arguments);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// CLI11's own refusals in the words of the others: what was given, then
// what is wrong with it; none of its own sentences.
TEST(CliUsage, TheParsersOwnRefusalsSpeakAsTheOthersDo) {
    struct refusal {
        const char* arguments;
        const char* message;
    };
    const refusal refusals[] = {
        {"perft start 3 extra", "vorn perft: extra: not an argument of this command\n"},
        {"move start --threads 99", "vorn move: --threads 99: not a number from 1 to "},
        {"analyze start --lines 99", "vorn analyze: --lines 99: not a number from 1 to 50\n"},
        {"analyze start --depth x", "vorn analyze: --depth x: not a number from 1 to 97\n"},
        {"analyze", "vorn analyze: FEN is missing (the position: "},
        {"db --info --cache", "vorn db: --cache: its value (MB) is missing\n"},
        {"analyze start --depth 3 --solve", "vorn analyze: --depth excludes --solve: give one or the other\n"},
    };
    for (const refusal& c : refusals) {
        SCOPED_TRACE(c.arguments);
        const programoutput r = runvornerrors(c.arguments);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        for (const char* own : {"The following argument", "not in range", "is required", "required", "Value "}) {
            EXPECT_EQ(r.out.find(own), std::string::npos) << own << "\n" << r.out;
        }
    }
}

// The help names what an option wants and shows its range and default, in
// place of CLI11's type text.
TEST(CliUsage, TheHelpSaysWhatEachOptionWants) {
    struct helpline {
        const char* command;
        const char* line;  // the start of the option's line, spaces included
    };
    const helpline lines[] = {
        {"serve", "  --port N                  the port to listen on (0: any free port), 0 to 65535 (default 8123)\n"},
        {"serve", "  --dbpath DIR "},
        {"serve", "  --bind ADDRESS "},
        {"analyze", "  --lines N                 the N best moves with their values and lines, 1 to 50\n"},
        {"analyze", "  --time S                  search this many seconds, at most 3600 (default 1)"},
        {"annotate", "  --out FILE "},
        {"annotate", "  FILE                      the PDN file\n"},
        {"db", "  --cache MB                the cache of a 7- or 8-piece set in MB (default 1536)\n"},
        {"selfplay", "  --out FILE "},
    };
    for (const helpline& h : lines) {
        const programoutput r = runvorn(std::string(h.command) + " --help", true);
        EXPECT_NE(r.out.find(h.line), std::string::npos) << h.line << "\n" << r.out;
    }
    for (const char* name : SUBCOMMANDS) {
        const programoutput r = runvorn(std::string(name) + " --help", true);
        for (const char* own : {":INT in [", " REQUIRED", "TEXT:", " Excludes:", "INT:"}) {
            EXPECT_EQ(r.out.find(own), std::string::npos) << name << ": " << own << "\n" << r.out;
        }
    }
}

TEST(CliUsage, TheCommandTableAndTheVersion) {
    for (const char* asked : {"help", "--help", "-h"}) {
        const programoutput r = runvorn(asked, true);
        EXPECT_EQ(r.status, 0) << asked;
        EXPECT_NE(r.out.find("usage: vorn [--verbose] COMMAND"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n  analyze "), std::string::npos) << r.out;
    }
    const programoutput bare = runvornerrors("");
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.out.find("usage: vorn"), std::string::npos) << bare.out;

    const programoutput version = runvorn("--version", true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vorn ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("(engine Vorn 1.88d)\n"), std::string::npos) << version.out;

    const programoutput helpof = runvorn("help move", true);
    EXPECT_EQ(helpof.status, 0);
    EXPECT_NE(helpof.out.find("Usage: vorn move"), std::string::npos) << helpof.out;
}

TEST(CliUsage, AnUnknownCommandSuggestsTheNearest) {
    const programoutput r = runvornerrors("anaylze start");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("unknown command \"anaylze\"; did you mean \"analyze\"?"), std::string::npos) << r.out;
}

TEST(CliUsage, TheRawEngineChannelStillTakesEverythingButALoneHelp) {
    const programoutput help = runvorn("command --help", true);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("raw engine channel"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("\nresult "), std::string::npos) << help.out;
    const programoutput name = runvorn("command name", true);
    EXPECT_EQ(name.out, "Vorn 1.88d\nresult 1\n");
}

// Only the answer on standard output: the status line, the value, the
// move, the claim and the position after it; none of the engine's console
// messages, none of the search's progress.
TEST(CliUsage, AMoveAnswersAloneOnStandardOutput) {
    const programoutput r = runvorn("move start --time 0.2", true);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* message : {"initvorn", "reading block", "book found", "allocating hashtable", "resetting"}) {
        EXPECT_EQ(r.out.find(message), std::string::npos) << message << "\n" << r.out;
    }
    std::string lines[8];
    int n = 0;
    for (size_t from = 0; from < r.out.size() && n < 8;) {
        const size_t end = r.out.find('\n', from);
        lines[n++] = r.out.substr(from, end - from);
        from = end == std::string::npos ? r.out.size() : end + 1;
    }
    ASSERT_GE(n, 4) << r.out;
    EXPECT_EQ(lines[n - 3].rfind("move ", 0), 0u) << r.out;
    EXPECT_EQ(lines[n - 2].rfind("claim ", 0), 0u) << r.out;
    EXPECT_EQ(lines[n - 1].rfind("position W:", 0), 0u) << r.out;
    EXPECT_LE(n, 5) << r.out;  // the status line and the value before them

    // With --verbose the console messages come on standard error.
    const programoutput verbose = runvornerrors("--verbose move start --time 0.2");
    EXPECT_NE(verbose.out.find("initvorn with dir"), std::string::npos) << verbose.out;
}

// A root decided before any node is searched: no share of cut-offs to show,
// and no not-a-number in its place; the side without a move has lost.
TEST(CliUsage, ADecidedRootHasNoNotANumberAndSaysWhoLost) {
    const programoutput r = runvorn("move W:W:BK19 --time 0.2", true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" cut - "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nWhite has lost: no move\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("move none"), std::string::npos) << r.out;
}

TEST(CliUsage, ValuesReadAsMenAheadOrAsADecidedGame) {
    const programoutput lost = runvorn("analyze W:W:BK19 --time 0 --hash 1", true);
    EXPECT_NE(lost.out.find("\nvalue -2000 (loss in 0 plies)\n"), std::string::npos) << lost.out;
    const programoutput ahead = runvorn("eval B:W30:B1-12", true);
    EXPECT_NE(ahead.out.find("\nvalue +11.04\n"), std::string::npos) << ahead.out;
    EXPECT_NE(ahead.out.find("\nnote: the material is so far from even"), std::string::npos) << ahead.out;
}

TEST(CliUsage, AnalyzeGivesTheBestLines) {
    const programoutput r = runvorn("analyze start --depth 3 --lines 2 --hash 1", true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind(" 1. ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n 2. "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\n 3. "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vorn
