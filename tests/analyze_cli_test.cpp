// vorn analyze: the depth it is asked for is the depth it searches and
// reports, and Ctrl-C ends it with the best line and value found so far,
// with or without --lines, as vorn move plays the best so far.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/runprogram.h"

namespace vorn {
namespace {

struct interrupted {
    int status = -1;  // the exit code, -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Reads what is there on fd within the wait; false at its end.
bool readsome(int fd, std::string& into, int waitmilliseconds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitmilliseconds) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

// Runs vorn with the arguments, sends SIGINT once its search has reported
// progress (on standard error) and a moment has passed, and collects what it
// wrote.
interrupted interruptvorn(const std::vector<std::string>& arguments) {
    interrupted r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv{const_cast<char*>(VORN_CLI_PATH)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VORN_CLI_PATH, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // The handler is in place before the search begins.
    const auto started = std::chrono::steady_clock::now();
    while (r.err.find("depth ") == std::string::npos && std::chrono::steady_clock::now() < started + std::chrono::seconds(60)) {
        if (!readsome(err[0], r.err, 100)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool outopen = true, erropen = true;
    while (outopen || erropen) {
        if (outopen) outopen = readsome(out[0], r.out, 50);
        if (erropen) erropen = readsome(err[0], r.err, 50);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            break;
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// A middle game that no search of a second decides.
const std::string MIDDLE = "B:W14,19,21,22,24,25,27,28,29,31:B1,3,5,6,7,9,10,11,12,16";

TEST(AnalyzeInterrupt, PrintsTheBestFoundSoFar) {
    struct interruptcase {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> printed;  // what stdout holds
    };
    const interruptcase cases[] = {
        {"until decided", {"analyze", MIDDLE, "--solve", "--hash", "1"}, {"depth ", " pv ", "\nvalue ", "\nstatic evaluation "}},
        {"by time", {"analyze", MIDDLE, "--time", "3000", "--hash", "1"}, {"depth ", " pv ", "\nvalue "}},
        {"with lines", {"analyze", MIDDLE, "--solve", "--lines", "3", "--hash", "1"}, {" 1. "}},
    };
    for (const interruptcase& c : cases) {
        SCOPED_TRACE(c.name);
        const interrupted r = interruptvorn(c.arguments);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        for (const std::string& piece : c.printed) EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
        EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    }
}

// The depth of the status line: the number after "depth ".
int reporteddepth(const std::string& out) {
    const size_t at = out.find("depth ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

TEST(AnalyzeDepth, SearchesAndReportsTheDepthAsked) {
    for (const int depth : {1, 2, 3, 4, 9, 10}) {
        const testing::programoutput r = testing::runvorn("analyze start --hash 1 --depth " + std::to_string(depth), true);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(reporteddepth(r.out), depth) << r.out;
    }
    // A decided position ends the search before the depth asked.
    const testing::programoutput won = testing::runvorn("analyze B:W28:BK19,K24 --hash 1 --depth 30", true);
    EXPECT_LT(reporteddepth(won.out), 30) << won.out;
}

}  // namespace
}  // namespace vorn
