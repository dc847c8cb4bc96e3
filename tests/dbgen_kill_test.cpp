// The plan's jobs killed at any moment: a killed job leaves no file under
// its final name, only complete value and database files or none, and the
// plan run again finishes with the files of an uninterrupted run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "db/generate/generator.h"
#include "tests/testfiles.h"

namespace vorn::dbgen {
namespace {

namespace fs = std::filesystem;

using testing::readfile;

fs::path freshfolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

int valuefiles(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "materials", error)) {
        count += entry.path().extension() == ".val" ? 1 : 0;
    }
    return count;
}

// Runs the plan with make in a process group of its own and kills the whole
// group once `files` value files are there (or when make ends first).
// Returns true when make was still running at the kill.
bool killplanafter(const fs::path& folder, int files) {
    const std::string command = "exec make -s -j2 -f " + (folder / "plan.mk").string() + " >/dev/null 2>&1";
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) return false;
        if (valuefiles(folder) >= files) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
    // The jobs of the group die with make, but not at once (they took up to
    // two seconds here): wait until none is left, so that none still runs
    // while the files are looked at or the plan is run again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (kill(-child, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(kill(-child, 0), 0) << "the killed plan's jobs outlived it by a minute";
    return true;
}

// Every value file under its final name is complete, and a database's
// index file is there only with its block file.
void expectonlycompletefiles(const fs::path& folder, int n) {
    resetgenerator();
    for (const material& m : materialsupto(n, 3)) {
        if (!fs::exists(valuefilename(folder.string(), m))) continue;
        std::string problem;
        EXPECT_TRUE(loadmaterial(generator.store, m, folder.string(), problem)) << problem;
    }
    resetgenerator();
    for (int size = MINPIECES; size <= n; ++size) {
        if (fs::exists(indexfilename(folder.string(), size))) {
            EXPECT_TRUE(fs::exists(blockfilename(folder.string(), size))) << size;
        }
    }
}

TEST(DbgenKill, AKilledPlanLeavesOnlyCompleteFilesAndGoesOnToTheSameFiles) {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
    const std::string vorn = VORN_CLI_PATH;
    const fs::path direct = freshfolder("vorn-dbgen-unkilled");
    const fs::path planned = freshfolder("vorn-dbgen-killed");
    ASSERT_EQ(std::system((vorn + " dbgen --pieces 4 --threads 2 --no-progress --out " + direct.string() + " >/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((vorn + " dbgen --plan 4 --out " + planned.string() + " >/dev/null").c_str()), 0);
    // Killed early, in the middle and late in the run of the 20 materials.
    int killed = 0;
    for (int files : {2, 9, 16}) {
        killed += killplanafter(planned, files) ? 1 : 0;
        expectonlycompletefiles(planned, 4);
    }
    EXPECT_GT(killed, 0);
    ASSERT_EQ(std::system(("make -s -j2 -f " + (planned / "plan.mk").string() + " >/dev/null 2>&1").c_str()), 0);
    for (int k = 2; k <= 4; ++k) {
        const std::string name = "db" + std::to_string(k);
        EXPECT_EQ(readfile(planned / (name + ".idx")), readfile(direct / (name + ".idx"))) << name;
        EXPECT_EQ(readfile(planned / (name + ".cpr")), readfile(direct / (name + ".cpr"))) << name;
    }
    std::error_code ignored;
    fs::remove_all(direct, ignored);
    fs::remove_all(planned, ignored);
}

}  // namespace
}  // namespace vorn::dbgen
