// Instance numbers: each running process holds its own number until it ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostenv.h"
#include "interface/init.h"
#include "log/log.h"
#include "interface/state.h"
#include "platform/platform.h"

namespace vorn {
namespace {

using testing::childprocess;
using testing::hostenvironment;

// The instance number and suffix a fresh engine gets from its initialisation.
std::string initialise() {
    // The text initvorn leaves in this buffer is dropped, since the tests look at the globals it
    // sets.
    char progress[1024];
    initvorn(progress, sizeof progress);
    // The quotes keep an empty suffix visible: instance 0 reads as 0 '' and instance 1 as 1 '[1]'.
    return std::to_string(interfaceglobals.instance) + " '" + interfaceglobals.instancesuffix + "'";
}

TEST(Instance, NumbersFollowTheRunningProcesses) {
    hostenvironment env;
    childprocess first(initialise);
    // Each answer is read before the next child starts, which fixes the order in which numbers are
    // taken.
    EXPECT_EQ(first.answer(), "0 ''");
    childprocess second(initialise);
    EXPECT_EQ(second.answer(), "1 '[1]'");
    childprocess third(initialise);
    EXPECT_EQ(third.answer(), "2 '[2]'");

    // The lowest free number goes to the next process.
    second.release();
    // Numbers 0 and 2 are still held here, so 1 is the lowest gap and 3 would be wrong.
    childprocess fourth(initialise);
    EXPECT_EQ(fourth.answer(), "1 '[1]'");
    first.release();
    childprocess fifth(initialise);
    EXPECT_EQ(fifth.answer(), "0 ''");
}

// The engine's log behind the initialisation's hooks (without the table).
void connectlog() {
    forgetlogpath();
    hooks = connectedhooks();
    // This must follow the assignment above, which replaces the whole set of hooks and would bring
    // the table hook back.
    hooks.allocatetable = nullptr;
}

TEST(Instance, ProcessesRunningTogetherWriteSeparateLogs) {
    hostenvironment env;
    const std::filesystem::path folder = env.root() / "documents/Quellwright/Vorn";
    std::filesystem::create_directories(folder);
    auto body = [](const char* marker) {
        // The marker is captured by value because the returned function runs after this call's
        // parameter is gone.
        return [marker] {
            connectlog();
            // Initialisation comes before openlog because the log's file name carries the suffix
            // it sets.
            const std::string result = initialise();
            std::FILE* log = openlog(false);
            logwrite(log, marker);
            // The log is closed before the answer goes out, so the marker is in the file by the
            // time the parent reads it.
            closelog(log);
            return result;
        };
    };
    childprocess first(body("first process"));
    ASSERT_EQ(first.answer(), "0 ''");
    childprocess second(body("second process"));
    ASSERT_EQ(second.answer(), "1 '[1]'");
    const std::string log0 = testing::readfile(folder / "vornlog.txt");
    const std::string log1 = testing::readfile(folder / "vornlog[1].txt");
    // The leading newline asks for the text at the start of a line. Finding it also shows that the
    // later openlog(false) kept what initialisation had written.
    for (const std::string* log : {&log0, &log1}) EXPECT_NE(log->find("\ninitvorn done!"), std::string::npos) << *log;
    EXPECT_NE(log0.find("first process"), std::string::npos);
    EXPECT_EQ(log0.find("second process"), std::string::npos);
    EXPECT_NE(log1.find("second process"), std::string::npos);
    EXPECT_EQ(log1.find("first process"), std::string::npos);
}

TEST(Instance, KilledProcessFreesItsNumber) {
    hostenvironment env;
    childprocess first(initialise);
    ASSERT_EQ(first.answer(), "0 ''");
    // The child gets no chance to give its number back, so the number has to come free through the
    // end of the process alone.
    first.killhard();
    childprocess second(initialise);
    EXPECT_EQ(second.answer(), "0 ''");
}

TEST(Instance, RepeatedInitialisationKeepsTheNumber) {
    hostenvironment env;
    childprocess twice([] {
        const std::string a = initialise();
        const std::string b = initialise();
        // The direct call is a third request in the same process and must also return 0, hence the
        // final 0 in the expected text.
        return a + " " + b + " " + std::to_string(platform::acquireinstance(INSTANCENAME, INSTANCECOUNT));
    });
    EXPECT_EQ(twice.answer(), "0 '' 0 '' 0");
    // Had the repeat taken a second number, this one would get 2.
    childprocess other(initialise);
    EXPECT_EQ(other.answer(), "1 '[1]'");
}

TEST(Instance, LockFilesLiveInTheRuntimeFolderOrElseTheTemporaryFolder) {
    hostenvironment env;
    struct testcase {
        bool runtimeset;
        const char* folder;
    };
    for (const testcase& c : {testcase{true, "run"}, testcase{false, "tmp"}}) {
        SCOPED_TRACE(c.folder);
        childprocess child([&] {
            // The variable is unset in the child alone, so the parent's environment stays as it
            // was for the next case.
            if (!c.runtimeset) unsetenv("XDG_RUNTIME_DIR");
            return initialise();
        });
        EXPECT_EQ(child.answer(), "0 ''");
        EXPECT_TRUE(std::filesystem::exists(env.root() / c.folder / "Vorn_instance0.lock"));
        child.release();
        std::filesystem::remove(env.root() / c.folder / "Vorn_instance0.lock");
    }
}

TEST(Instance, AllNumbersTakenRunsAsInstanceZero) {
    hostenvironment env;
    // This process holds every lock itself, as 100 other engines would.
    std::vector<int> held;
    for (int i = 0; i < INSTANCECOUNT; ++i) {
        // These names must match the engine's own lock files, or the child would find a free
        // number.
        const std::string path = (env.root() / "run" / ("Vorn_instance" + std::to_string(i) + ".lock")).string();
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // LOCK_NB makes a lock that is already taken fail at once instead of hanging the test. The
        // lock belongs to this open file description, so a separate open of the same file
        // conflicts with it, even in a process that inherited the descriptor.
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    childprocess child([] {
        // It is static so that the hooks below can reach it without a capture.
        static std::string logged;
        hooks.openlog = [](bool) { return true; };
        hooks.logwrite = [](const char* text) { logged += std::string(text) + "|"; };
        const std::string result = initialise();
        const bool noted = logged.find("no instance number could be reserved") != std::string::npos;
        return result + (noted ? " noted" : " not noted");
    });
    // The fallback gives the same number and suffix as a real instance 0, so only the logged note
    // tells them apart.
    EXPECT_EQ(child.answer(), "0 '' noted");
    // Closing drops the locks, so it has to wait until the child has answered.
    for (const int fd : held) close(fd);
}

TEST(Instance, UnusableLockFolderRunsAsInstanceZero) {
    hostenvironment env;
    setenv("XDG_RUNTIME_DIR", (env.root() / "missing").c_str(), 1);
    childprocess child(initialise);
    EXPECT_EQ(child.answer(), "0 ''");
    // The first child is still running, yet this one gets 0 as well: without a lock file, nothing
    // keeps the two apart.
    childprocess other(initialise);
    EXPECT_EQ(other.answer(), "0 ''");
}

}  // namespace
}  // namespace vorn
