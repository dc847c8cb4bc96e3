// vorn label: a part killed at random moments and started again ends with
// the very file of a run that went through, and never leaves a file under
// its final name before it is complete; a note that its temporary file does
// not bear out makes the part start afresh; the plan runs under make and
// gives records the trainer reads, each with its label and its game's result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "eval/learned/trainingdata.h"
#include "runprogram.h"
#include "tests/testfiles.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running at the same time apart, and clearing the
// folder first drops what an earlier process with the same id may have left.
fs::path freshfolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Two runs with the same folder differ only in `out`, seed included, which is what lets the tests
// compare their files byte for byte. The program's path comes first because rununtil executes the
// first entry.
std::vector<std::string> labelargs(const fs::path& folder, const fs::path& out) {
    return {VORN_CLI_PATH, "label", "--openings", (folder / "openings.txt").string(), "--out", out.string(),
            "--games", "12", "--depth", "2", "--label-depth", "7", "--random", "4", "--sample", "2",
            "--seed", "7", "--no-progress"};
}

void writeopenings(const fs::path& folder) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any run reads it.
    std::ofstream(folder / "openings.txt") << "11-15 23-19 8-11\n9-13 22-18 10-14\n10-15 21-17 15-19\n";
}

// Starts the program in a group of its own; the exit status after it ends,
// or -2 when it was killed after `killafter`.
int rununtil(const std::vector<std::string>& argv, std::chrono::microseconds killafter, const fs::path& log) {
    // execv takes pointers to writable strings and a null at the end. The pointers lead into
    // `copy`, so it must stay unchanged from here on. All of this is built before the fork,
    // leaving the child little but system calls to make.
    std::vector<std::string> copy = argv;
    std::vector<char*> pointers;
    for (std::string& a : copy) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const std::string logname = log.string();
    const pid_t pid = fork();
    if (pid == 0) {
        // The new group's id is the child's pid, which the negative pid given to kill below
        // addresses, so processes the child starts are killed with it.
        setpgid(0, 0);
        // Appending lets the successive runs of a test share one log.
        const int out = open(logname.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(pointers[0], pointers.data());
        // Reached only when execv fails. Unlike exit, _exit does not flush the stream buffers
        // copied from the test process or run its exit handlers.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + killafter;
    for (;;) {
        int raw = 0;
        // With WNOHANG waitpid gives 0 while the child still runs. The exit is looked for before
        // the deadline, so a run already over reports its own status; -1 means a signal ended it,
        // though not the one sent below.
        if (waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            // Waits for the child to be gone, so that the next run does not share its files with a
            // dying one.
            waitpid(pid, &raw, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

TEST(Label, AKilledPartEndsWithTheFileOfAnUninterruptedRun) {
    const fs::path folder = freshfolder("vorn_label_kill");
    writeopenings(folder);
    const fs::path reference = folder / "reference.bin", resumed = folder / "resumed.bin";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(rununtil(labelargs(folder, reference), std::chrono::minutes(5), folder / "log"), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string want = testing::readfile(reference);
    // Two files with nothing after the header would also compare equal, so the reference must hold
    // more than that.
    ASSERT_GT(want.size(), learned::LABELLEDHEADER);

    std::mt19937 rng(5);
    int kills = 0, resumedgames = 0;
    for (int run = 0; run < 40; ++run) {
        // Early kills while some are left, then a run to the end.
        const auto after = kills < 5 ? std::chrono::microseconds(rng() % (whole.count() / 2 + 1))
                                     : std::chrono::microseconds(std::chrono::minutes(5));
        const int status = rununtil(labelargs(folder, resumed), after, folder / "log");
        // Looked at after kills too: the final name may be missing then, but if it is there the
        // content must already be complete.
        if (fs::exists(resumed)) {
            EXPECT_EQ(testing::readfile(resumed), want) << "after " << kills << " kills";
        }
        if (status != -2) {
            ASSERT_EQ(status, 0);
            break;
        }
        ++kills;
        int games = 0;
        // The note's first number is its count of games. The largest count over all kills is kept,
        // as a missing or unreadable note leaves it unchanged.
        if (std::ifstream note(folder / "resumed.bin.done"); note >> games) resumedgames = std::max(resumedgames, games);
    }
    EXPECT_EQ(testing::readfile(resumed), want);
    // Without this the test could pass with every kill falling before any progress was noted, and
    // resuming would go untried.
    EXPECT_GT(resumedgames, 0) << "no kill came after a game was kept";
    EXPECT_FALSE(fs::exists(folder / "resumed.bin.part"));
    EXPECT_FALSE(fs::exists(folder / "resumed.bin.done"));
    fs::remove_all(folder);
}

TEST(Label, ANoteItsFileDoesNotBearOutStartsAfresh) {
    const fs::path folder = freshfolder("vorn_label_note");
    writeopenings(folder);
    ASSERT_EQ(rununtil(labelargs(folder, folder / "reference.bin"), std::chrono::minutes(5), folder / "log"), 0);
    struct notecase {
        const char* what;
        std::string note, temporary;
    };
    // Each case breaks one rule and leaves others intact. The second note claims 19 bytes of a
    // 48-byte file, so length alone cannot reject it; the last claims exactly the 8 bytes present,
    // but 60 games where the part has 12.
    const notecase cases[] = {
        {"more bytes than the file has", "3 5000 1 1 1\n", "VORNLBL1"},
        {"bytes that are no whole record", "1 19 0 1 0\n", std::string("VORNLBL1") + std::string(40, '\0')},
        {"no numbers", "garbage\n", "VORNLBL1"},
        {"more games than the part has", "60 8 20 20 20\n", "VORNLBL1"},
    };
    for (const notecase& c : cases) {
        const fs::path out = folder / "out.bin";
        // Otherwise the file of the case before could be the one compared.
        fs::remove(out);
        std::ofstream(folder / "out.bin.done") << c.note;
        std::ofstream(folder / "out.bin.part", std::ios::binary) << c.temporary;
        ASSERT_EQ(rununtil(labelargs(folder, out), std::chrono::minutes(5), folder / "log"), 0) << c.what;
        EXPECT_EQ(testing::readfile(out), testing::readfile(folder / "reference.bin")) << c.what;
    }
    fs::remove_all(folder);
}

TEST(Label, ThePlanRunsUnderMakeAndTheTrainerReadsItsParts) {
    const fs::path folder = freshfolder("vorn_label_plan");
    writeopenings(folder);
    const std::string plan = "label --plan 2 --openings " + (folder / "openings.txt").string() + " --out " +
                             (folder / "plan").string() + " --games 4 --depth 2 --label-depth 4 --sample 2";
    ASSERT_EQ(testing::runvorn(plan).status, 0);
    // Planning only writes the makefile and the job list; the games are played here, with up to
    // two parts at once.
    ASSERT_EQ(testing::runcommandline("make -s -j2 -f " + (folder / "plan" / "label.mk").string() + " >/dev/null 2>&1")
                  .status,
              0);
    std::ifstream jobs(folder / "plan" / "label.jobs");
    int lines = 0;
    for (std::string line; std::getline(jobs, line);) ++lines;
    EXPECT_EQ(lines, 2);
    std::vector<learned::trainingrecord> records;
    std::string why;
    for (const char* part : {"part-0.bin", "part-1.bin"}) {
        ASSERT_TRUE(learned::readtrainingfile((folder / "plan" / part).string(), records, why)) << why;
    }
    ASSERT_FALSE(records.empty());
    for (const learned::trainingrecord& r : records) {
        EXPECT_NE(r.label, learned::NOLABEL);
        EXPECT_GE(r.result, -1);
        EXPECT_LE(r.result, 1);
    }
    // The parts go through the command line as well, since reading them through the library does
    // not show that the train command accepts them.
    const testing::programoutput trained =
        testing::runvorn("train " + (folder / "plan" / "part-0.bin").string() + " " +
                         (folder / "plan" / "part-1.bin").string() + " --out " + (folder / "w.bin").string() +
                         " --epochs 1 --batch 8 --threads 2 --label-share 0.5 --no-progress");
    EXPECT_EQ(trained.status, 0) << trained.out;
    EXPECT_TRUE(fs::exists(folder / "w.bin"));
    // A failed ASSERT returns before this line, so the folder and its files then stay behind.
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorn
