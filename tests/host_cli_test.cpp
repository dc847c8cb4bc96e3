// The engine's commands and analysis through the vorn command: the same
// answers as a host gets through the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "hostenv.h"
#include "tests/runprogram.h"

namespace vorn {
namespace {

using testing::hostenvironment;
using testing::readfile;

using result = testing::programoutput;

// Standard output only: the answers are compared as they stand.
result run(const std::string& program, const std::string& arguments) {
    return testing::runprogram(program, arguments, true);
}

result vorn(const std::string& arguments) { return run(VORN_CLI_PATH, arguments); }

// The text after "prefix" up to the end of its line.
std::string after(const std::string& text, const std::string& prefix) {
    // A missing prefix gives a text that matches no expected answer and shows in the failure
    // message what was sought. On a last line without a newline, find returns npos and substr
    // simply stops at the end of the text.
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return "(missing " + prefix + ")";
    const size_t start = at + prefix.size();
    return text.substr(start, text.find('\n', start) - start);
}

// The number after the prefix, without the value in words that follows it.
std::string numberafter(const std::string& text, const std::string& prefix) {
    const std::string rest = after(text, prefix);
    return rest.substr(0, rest.find(' '));
}

class HostCli : public ::testing::Test {
protected:
    hostenvironment env;
};

TEST_F(HostCli, CommandPrintsTheReplyAndTheResult) {
    struct testcase {
        const char* arguments;
        const char* ending;
    };
    const testcase cases[] = {
        {"command name", "Vorn 1.88d\nresult 1\n"},
        // The table's progress is a console message, not part of the answer.
        {"command 'set hashsize 1'", "hash size set to 1 (1 MB allocated)\nresult 1\n"},
        {"command set book 0", "Book set to 0\nresult 1\n"},
        {"command 'get book'", "0\nresult 1\n"},
        {"command 'set allscores 1'", "Allscores set to 1\nresult 0\n"},
        {"command nothing", "\nresult 0\n"},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const result r = vorn(c.arguments);
        EXPECT_EQ(r.status, 0);
        const std::string ending = c.ending;
        ASSERT_GE(r.out.size(), ending.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - ending.size()), ending) << r.out;
    }
    // The settings persist as a host's do.
    EXPECT_NE(readfile(env.settingsfile()).find("Use Book=0\n"), std::string::npos);
    EXPECT_EQ(vorn("command").status, 2);
}

TEST_F(HostCli, About) {
    const result r = vorn("about");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Vorn 1.88d\nAugust 2020, by the Vorn developers\n\nEngine not initialized yet!\n");
}

TEST_F(HostCli, PerftAndEvalAnswerAsTheCommandsDo) {
    const char* const positions[] = {"B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12",
                                     "W:W14,19,21,22,24,25,27,28,29,31:B1,3,5,6,7,9,10,11,12,16",
                                     "B:W17,21,26,K3:B6,10,14,K27"};
    for (const char* p : positions) {
        SCOPED_TRACE(p);
        const std::string text = p;
        const result table = vorn("perft '" + text + "' 5");
        ASSERT_EQ(table.status, 0) << table.out;
        std::istringstream lines(table.out);
        std::string line, last;
        while (std::getline(lines, line)) last = line;
        long depth = 0, count = 0;
        std::istringstream(last) >> depth >> count;
        EXPECT_EQ(depth, 5);
        EXPECT_EQ(after(vorn("command 'perft " + text + " 5'").out, "Perft returned "), std::to_string(count));

        const result eval = vorn("eval '" + text + "'");
        EXPECT_EQ(eval.status, 0);
        // The command's reply, then the value in men and why the total is not the terms' sum.
        const std::string reply = vorn("command 'staticevaluation " + text + "'").out;
        EXPECT_EQ(eval.out.substr(0, reply.size() - 9) + "result 1\n", reply);
        EXPECT_NE(eval.out.find("\nvalue "), std::string::npos) << eval.out;
    }
    EXPECT_EQ(vorn("eval 'B:W21:B1-13'").status, 2);  // impossible: refused by the reader
}

TEST_F(HostCli, AnalyzeGivesTheLibrarysValue) {
    const std::string middle = "B:W17,21,26,K3:B6,10,14,K27";
    const result r = vorn("analyze '" + middle + "' --depth 5 --hash 1");
    ASSERT_EQ(r.status, 0) << r.out;
    const result host = run(VORN_TESTHOST_PATH, std::string(VORN_LIBRARY_PATH) + " command 'set hashsize 1' analyze '" +
                                                    middle + "' 1 5 0");
    std::istringstream fields(after(host.out, "@ analyze "));
    std::string value, evaluation;
    fields >> value >> evaluation;
    EXPECT_EQ(numberafter(r.out, "\nvalue "), value) << r.out;
    EXPECT_EQ(numberafter(r.out, "\nstatic evaluation "), evaluation) << r.out;
    EXPECT_EQ(r.out.rfind("depth 5/", 0), 0u) << r.out;

    EXPECT_GT(std::stoi(after(vorn("analyze 'B:W28:BK19,K24' --solve --hash 1").out, "\nvalue ")), 1900);
    EXPECT_EQ(after(vorn("analyze 'W:W:BK19' --time 0 --hash 1").out, "\nvalue "), "-2000 (loss in 0 plies)");
    for (const char* bad : {"", "start --depth 0", "start --depth x", "start --time -1", "start --depth 3 --solve",
                            "start --hash 0", "start --fast"}) {
        EXPECT_EQ(vorn(std::string("analyze ") + bad).status, 2) << bad;
    }
}

}  // namespace
}  // namespace vorn
