// The options of vorn match and vorn book build that the commands read
// themselves: each bad value is refused with its own message and exit
// status 2 before any worker starts, the first bad one in the order of the
// options whatever the order on the line; --name=value and repeated
// settings are taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runprogram.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Runs the vorn program from a command line and compares its exit status and printed text with
// what the options should give. The fixture makes a folder for the process with a one-line
// openings file, so that the rest of each command holds good and a refusal comes from the options
// under test. The two refusal tests walk a table of option texts and messages; rows with two bad
// values show by their message which option is checked first. The remaining test plays one short
// match to show that --name=value is taken.
class MatchOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart, which matters
        // because TearDown deletes the folder whole.
        folder = fs::temp_directory_path() / ("vorn_match_options_" + std::to_string(getpid()));
        fs::create_directories(folder);
        openings = (folder / "openings.txt").string();
        std::ofstream(openings) << "11-15 23-19 8-11\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    std::string openings;
};

struct refusal {
    // Pasted unquoted into the command, so the shell splits it at the spaces: "--games 0 --time x"
    // arrives as four arguments.
    const char* options;
    const char* message;  // the whole of standard error
};

TEST_F(MatchOptions, MatchRefusesEachBadValueWithItsMessage) {
    const std::string library = VORN_PASSENGINE_PATH;
    // The rows with two faults fix the order of the checks: --time comes before --time2 and before
    // --games, --games before --set1, and --set1 before --set2. A repeated --set1 is taken and its
    // second value checked, while a repeated --games is refused by its count.
    const refusal cases[] = {
        {"--games 0", "vorn: the number of games \"0\" is not a count of 1 or more\n"},
        {"--games=1000001", "vorn: the number of games \"1000001\" is not a count of 1 or more\n"},
        {"--jobs 257", "vorn: the number of jobs \"257\" is not within 1..256\n"},
        {"--jobs x", "vorn: the number of jobs \"x\" is not within 1..256\n"},
        {"--time x", "vorn: the time \"x\" is not a number of seconds\n"},
        {"--time2 -2", "vorn: the time \"-2\" is not a number of seconds\n"},
        {"--threads 1,2,3", "vorn: at most 2 thread counts to compare\n"},
        {"--set1 book", "vorn: --set1 wants NAME=VALUE, such as book=0, not \"book\"\n"},
        {"--set2 book=", "vorn: --set2 wants NAME=VALUE, such as book=0, not \"book=\"\n"},
        {"--set1 book=1 --set1 =3", "vorn: --set1 wants NAME=VALUE, such as book=0, not \"=3\"\n"},
        // The first bad one in the options' order.
        {"--games 0 --time x", "vorn: the time \"x\" is not a number of seconds\n"},
        {"--set1 bad --games 0", "vorn: the number of games \"0\" is not a count of 1 or more\n"},
        {"--set2 bad --set1 worse", "vorn: --set1 wants NAME=VALUE, such as book=0, not \"worse\"\n"},
        {"--pdn x.pdn --time2 y --time z", "vorn: the time \"z\" is not a number of seconds\n"},
        {"--games 2 --games 3",
         "vorn match: --games: At Most 1 required but received 2\nRun 'vorn match --help' for its options.\n"},
    };
    for (const refusal& c : cases) {
        // The order of the redirections matters: standard error goes to the captured output first,
        // and only then is standard output dropped. The other way round both would be lost and
        // r.out would be empty.
        const testing::programoutput r =
            testing::runcommandline(std::string(VORN_CLI_PATH) + " match " + library + " " + library + " --openings " +
                                    openings + " " + c.options + " 2>&1 >/dev/null </dev/null");
        EXPECT_EQ(r.status, 2) << c.options;
        EXPECT_EQ(r.out, c.message) << c.options;
    }
}

TEST_F(MatchOptions, MatchTakesOptionsWithAnEqualsSign) {
    const std::string library = VORN_PASSENGINE_PATH;
    const testing::programoutput r = testing::runvorn(
        "match " + library + " " + library + " --openings=" + openings + " --time=0.01 --time2=0.02 --games=1 --jobs=1",
        true);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string name = fs::path(library).filename().string();
    // Only the first line is compared, since what follows depends on the play. Without a newline,
    // find gives npos and substr takes the whole output.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "match: A = " + name + ", B = " + name + ", 1 games at 0.01 s a move for A and 0.02 s for B");
}

TEST_F(MatchOptions, BookBuildRefusesEachBadValueWithItsMessage) {
    // Here --positions is checked before --time and --jobs before --threads. A value given with an
    // equals sign is reported with a space, so --positions=x reads "--positions x" in the message.
    const refusal cases[] = {
        {"--positions 0", "vorn book build: --positions 0: not a value it takes\n"},
        {"--positions=x", "vorn book build: --positions x: not a value it takes\n"},
        {"--plies -1", "vorn book build: --plies -1: not a value it takes\n"},
        {"--jobs 257", "vorn book build: --jobs 257: not a value it takes\n"},
        {"--time x", "vorn: the time \"x\" is not a number of seconds\n"},
        {"--othertime -1", "vorn: the time \"-1\" is not a number of seconds\n"},
        {"--threads 0 --jobs 0", "vorn book build: --jobs 0: not a value it takes\n"},
        {"--time x --positions 0", "vorn book build: --positions 0: not a value it takes\n"},
    };
    for (const refusal& c : cases) {
        const testing::programoutput r =
            testing::runcommandline(std::string(VORN_CLI_PATH) + " book build --openings " + openings + " --out " +
                                    (folder / "book.bin").string() + " " + c.options + " 2>&1 >/dev/null </dev/null");
        EXPECT_EQ(r.status, 2) << c.options;
        EXPECT_EQ(r.out, c.message) << c.options;
        // A refused build must not leave a book behind. The folder serves the whole loop, so a
        // file left by one case would fail the later ones too.
        EXPECT_FALSE(fs::exists(folder / "book.bin")) << c.options;
    }
}

}  // namespace
}  // namespace vorn
