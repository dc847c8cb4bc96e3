// vorn selfplay and vorn label, pinned: a few shallow runs from fixed seeds,
// with and without databases that end the games, keep the very bytes of
// their files and their closing lines, and their plans keep their text.
// The games are the engine's own at setting 0, so a change to how the games
// are played must leave these alone; a change to what the search or the
// hand-tuned evaluation finds changes them on purpose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runprogram.h"
#include "tests/testfiles.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// FNV-1a over the bytes, as hex text.
std::string fingerprint(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    std::ostringstream text;
    text << std::hex << h;
    return text.str();
}

class SelfPlayFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder() = fs::temp_directory_path() / ("vorn_selfplay_files_" + std::to_string(getpid()));
        fs::remove_all(folder());
        fs::create_directories(folder());
        std::ofstream(folder() / "openings.txt") << "11-15 23-19 8-11\n9-13 22-18 10-14\n10-15 21-17 15-19\n";
        const testing::programoutput made =
            testing::runvorn("dbgen --pieces 4 --threads 2 --no-progress --out " + (folder() / "db").string(), true);
        ASSERT_EQ(made.status, 0) << made.out;
    }
    static void TearDownTestSuite() { fs::remove_all(folder()); }

    static fs::path& folder() {
        static fs::path f;
        return f;
    }

    // Runs the command with its output in the folder: the closing line,
    // or the failure.
    static std::string run(const std::string& command, const std::string& out, const std::string& options) {
        const testing::programoutput r =
            testing::runvorn(command + " --openings " + (folder() / "openings.txt").string() + " --out " +
                             (folder() / out).string() + " --no-progress " + options);
        return r.status == 0 ? r.out : "status " + std::to_string(r.status) + ": " + r.out;
    }
};

struct pinnedrun {
    const char* command;
    const char* out;
    const char* options;  // --dbpath DB is the folder's 4-piece set
    const char* line;     // the closing line, less " in FILE\n"
    const char* bytes;    // the file's fingerprint
};

const pinnedrun PINNED[] = {
    {"selfplay", "sp1.bin", "--games 4 --depth 3 --seed 7", "4 games (black 2 wins, 2 draws, 0 losses), 253 positions",
     "f51162a817b85f96"},
    {"selfplay", "sp2.bin", "--games 6 --part 1/2 --depth 3 --seed 3 --random 6 --dbpath DB",
     "3 games (black 1 wins, 1 draws, 1 losses), 170 positions", "312abe18110b850e"},
    {"selfplay", "sp3.bin", "--games 2 --depth 2 --random 8 --plies 40",
     "2 games (black 0 wins, 2 draws, 0 losses), 46 positions", "989de9f477631d2b"},
    {"label", "lb1.bin", "--games 4 --depth 3 --label-depth 5 --seed 7",
     "4 games (black 2 wins, 1 draws, 1 losses), 53 labelled positions", "683d0e764da30224"},
    {"label", "lb2.bin", "--games 6 --part 1/2 --depth 3 --label-depth 5 --seed 3 --sample 2 --dbpath DB",
     "3 games (black 0 wins, 0 draws, 3 losses), 80 labelled positions", "5306422382b28ed9"},
    {"label", "lb3.bin", "--games 2 --depth 2 --label-depth 4 --random 8 --plies 40 --sample 1",
     "2 games (black 0 wins, 2 draws, 0 losses), 51 labelled positions", "7532f494a12b879b"},
};

TEST_F(SelfPlayFiles, ShallowRunsKeepTheirFilesAndLines) {
    for (const pinnedrun& c : PINNED) {
        std::string options = c.options;
        if (const size_t db = options.find("DB"); db != std::string::npos) {
            options.replace(db, 2, (folder() / "db").string());
        }
        const std::string line = run(c.command, c.out, options);
        EXPECT_EQ(line, std::string(c.line) + " in " + (folder() / c.out).string() + "\n")
            << c.command << " " << options;
        EXPECT_EQ(fingerprint(testing::readfile(folder() / c.out)), c.bytes) << c.command << " " << options;
    }
}

// The databases change the games (they end them, and the search reads
// them), so the pinned runs with them are no copies of runs without.
TEST_F(SelfPlayFiles, TheDatabasesChangeTheGames) {
    for (const pinnedrun& c : PINNED) {
        std::string options = c.options;
        const size_t db = options.find(" --dbpath DB");
        if (db == std::string::npos) continue;
        options.erase(db);
        run(c.command, "without.bin", options);
        EXPECT_NE(testing::readfile(folder() / "without.bin"), testing::readfile(folder() / c.out)) << c.command;
    }
}

// A plan's make file and job list, one job a part, each with the options
// of the run.
TEST_F(SelfPlayFiles, PlansKeepTheirText) {
    const std::string program = VORN_CLI_PATH, openings = (folder() / "openings.txt").string();
    const std::string db = (folder() / "db").string();
    struct plancase {
        const char* command;
        const char* options;
        const char* title;
        const char* common;  // the options every part repeats, OPENINGS and DB for the paths
    };
    const plancase cases[] = {
        {"selfplay", "--depth 4 --games 5 --seed 9 --weights /nowhere/w.bin", "Self-play games",
         " --openings OPENINGS --depth 4 --random 4 --seed 9 --plies 300 --no-progress --games 5 --dbpath DB"
         " --weights /nowhere/w.bin"},
        {"label", "--depth 4 --label-depth 6 --sample 3", "Labelled self-play positions",
         " --openings OPENINGS --depth 4 --label-depth 6 --random 6 --sample 3 --seed 1 --plies 300 --dbpath DB"},
    };
    for (const plancase& c : cases) {
        const fs::path plan = folder() / (std::string("plan-") + c.command);
        const std::string name = std::string(c.command) + ".mk", jobsname = std::string(c.command) + ".jobs";
        const testing::programoutput r =
            testing::runvorn(std::string(c.command) + " --plan 2 --openings " + openings + " --out " + plan.string() +
                             " --dbpath " + db + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, (plan / name).string() + "\n");
        std::string common = c.common;
        common.replace(common.find("OPENINGS"), 8, openings);
        common.replace(common.find("DB"), 2, db);
        std::string make =
            std::string("# ") + c.title + " in 2 parts: make -j -f " + (plan / name).string() + "\n\nall:";
        std::string rules, jobs;
        for (int k = 0; k < 2; ++k) {
            const std::string output = (plan / ("part-" + std::to_string(k) + ".bin")).string();
            const std::string command =
                program + " " + c.command + " --part " + std::to_string(k) + "/2 --out " + output + common;
            make += " " + output;
            rules += output + ":\n\t" + command + "\n\n";
            jobs += "part" + std::to_string(k) + "\t-\t" + command + "\n";
        }
        EXPECT_EQ(testing::readfile(plan / name), make + "\n.PHONY: all\n\n" + rules) << c.command;
        EXPECT_EQ(testing::readfile(plan / jobsname), jobs) << c.command;
    }
}

}  // namespace
}  // namespace vorn
