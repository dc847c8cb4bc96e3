// The host interface through the exported functions, in host processes that
// load the library with dlopen (tests/hosttool/testhost.cpp): commands,
// settings across processes, instance numbers and logs, getmove's refusals
// and the play-now flag, analyze, and the calls after "exit" and a reload.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hostenv.h"
#include "dbtestset.h"
#include "interface/hostboard.h"
#include "interface/settings.h"
#include "log/log.h"

namespace vorn {
namespace {

using testing::hostenvironment;
using testing::readfile;
using testing::writefile;

#define START "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12"
const char* const SMALLTABLE[] = {"command", "set hashsize 1"};

// A running test host. Its "@ " lines are collected; it runs until its steps
// are done, or, with a "wait" step, until released or killed.
class host {
public:
    explicit host(const std::vector<std::string>& steps, bool smalltable = true,
                  const char* library = VORN_LIBRARY_PATH) {
        std::vector<std::string> args = {VORN_TESTHOST_PATH, library};
        if (smalltable) args.insert(args.end(), std::begin(SMALLTABLE), std::end(SMALLTABLE));
        args.insert(args.end(), steps.begin(), steps.end());
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        tohost_ = in[1];
        fromhost_ = out[0];
    }
    ~host() { finish(); }
    host(const host&) = delete;
    host& operator=(const host&) = delete;

    // Reads until the host is ready (at its "wait" step) or has ended.
    void waitready() {
        while (!ready_ && readmore()) {
        }
    }

    // Lets the host end and returns its "@ " lines.
    const std::vector<std::string>& finish() {
        if (pid_ > 0) {
            if (tohost_ >= 0) close(tohost_);
            tohost_ = -1;
            while (readmore()) {
            }
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            close(fromhost_);
            pid_ = -1;
        }
        return lines_;
    }

    void killhard() {
        if (pid_ > 0) kill(pid_, SIGKILL);
        finish();
    }

    int status() const { return status_; }
    const std::string& output() const { return output_; }

private:
    bool readmore() {
        char buffer[4096];
        const ssize_t n = read(fromhost_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = output_.find('\n', parsed_)) != std::string::npos) {
            const std::string line = output_.substr(parsed_, end - parsed_);
            parsed_ = end + 1;
            if (line.rfind("@ ", 0) != 0) continue;
            if (line == "@ ready") ready_ = true;
            else lines_.push_back(line.substr(2));
        }
        return true;
    }

    pid_t pid_ = -1;
    int tohost_ = -1;
    int fromhost_ = -1;
    int status_ = -1;
    bool ready_ = false;
    std::string output_;
    size_t parsed_ = 0;
    std::vector<std::string> lines_;
};

// Runs the steps in a host of their own; its lines after the table size.
std::vector<std::string> runhost(const std::vector<std::string>& steps) {
    host h(steps);
    std::vector<std::string> lines = h.finish();
    EXPECT_EQ(h.status(), 0) << h.output();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

std::string commandline(int result, const std::string& reply) {
    return "command " + std::to_string(result) + " " + reply;
}

// Fields of a getmove line: result, flag after, light cells, position, status.
struct getmoveline {
    int result = -1;
    int flag = -1;
    std::string light;
    std::string position;
    std::string status;
};

getmoveline readgetmove(const std::string& line) {
    getmoveline g;
    std::istringstream in(line);
    std::string word;
    in >> word >> g.result >> g.flag >> g.light >> g.position;
    const size_t bar = line.find(" | ");
    if (bar != std::string::npos) g.status = line.substr(bar + 3);
    return g;
}

struct analyzeline {
    int value = 0;
    int evaluation = 0;
    std::string same;
};

analyzeline readanalyze(const std::string& line) {
    analyzeline a;
    std::istringstream in(line);
    std::string word;
    in >> word >> a.value >> a.evaluation >> a.same;
    return a;
}

// The board printout of the log for a position.
std::string boardprintout(const std::string& text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << error;
    std::FILE* file = std::tmpfile();
    printboard(p, file);
    std::rewind(file);
    std::string out;
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    std::fclose(file);
    return out;
}

class HostInterface : public ::testing::Test {
protected:
    hostenvironment env;
    std::filesystem::path logfolder() const { return env.root() / "documents/Quellwright/Vorn"; }
};

TEST_F(HostInterface, CommandsThroughTheExport) {
    const std::vector<std::string> lines = runhost({
        "command", "name",
        "command", "Name",
        "command", "get nothing",
        "command", "set allscores 0",
        "command", "set hashsize -5",
        "command", std::string(300, 'n'),
        "command", "set dbpath " + std::string(400, 'p'),
        "command", "perft " START " 4",
        "command", "perft B:W21:B1,2,3,4,5,6,7,8,9,10,11,12,13 2",
        "command", "set hashsize 1",
    });
    const std::vector<std::string> expected = {
        commandline(1, "Vorn 1.88d"),
        commandline(0, "(untouched)"),
        commandline(0, "Message There is no setting \"nothing\"; the settings are hashsize, dbmbytes, book, allscores, "
                       "dbpath, threads, evaluation, search"),
        commandline(0, "Allscores set to 0"),
        commandline(1, "hash size set to 1 (-5 is outside 1..16384; 1 MB allocated)"),
        commandline(0, "(untouched)"),
        commandline(0, "Message The database path is longer than 255 characters and was not set"),
        commandline(1, "Perft returned 1469"),
        commandline(0, "impossible position: black has 13 pieces, at most 12 are possible"),
        commandline(1, "hash size set to 1 (1 MB allocated)"),
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(HostInterface, AboutTellsWhetherGetmoveHasRun) {
    const std::string head = "Vorn 1.88d\\nAugust 2020, by the Vorn developers";
    // A folder without databases: the set beside the library would be found.
    const std::vector<std::string> lines =
        runhost({"command", "set dbpath no-databases-here", "command", "about", "command", "initvorn", "command",
                 "about", "getmove", START, "0.05", "1", "0", "command", "about"});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], commandline(1, head + "\\n\\nEngine not initialized yet!"));
    EXPECT_EQ(lines[2], commandline(1, "vorn is initialized"));
    EXPECT_EQ(lines[3], commandline(1, head + "\\n\\nEngine not initialized yet!"));
    // Without databases the cache still has its 2000 blocks, 1 MB.
    EXPECT_EQ(lines[5], commandline(1, head +
                                           "\\n\\nUsing 1 MB for database cache\\nUsing 1 MB for the hashtable\\nSearching with 1 thread"
                                           "\\n\\nCompile options:\\n    - ETC\\n    - MTD\\n    - IID\\n    - XPV"
                                           "\\n    - QS\\n\\noptimized with 5570k 4248p\\n\\n0 moves in opening book"
                                           "\\n\\nUsing 0-piece databases\\nDatabase Details:\\n"));
}

TEST_F(HostInterface, DatabasesThroughTheExports) {
    const std::filesystem::path folder = env.root() / "databases";
    testing::writetestset(folder);
    const std::string f = folder.string() + "/";
    // A black man on square 11 and a white king on square 4: the worked
    // example's slice, and its value code on the database line.
    const std::string code = std::to_string(testing::steppeddigit(121) + 1);
    const std::vector<std::string> lines = runhost({
        "command", "set dbpath " + folder.string(),
        "getmove", START, "0.05", "1", "0",
        "command", "about",
        "command", "get dbmbytes",
        "command", "staticevaluation B:WK4:B11",
        "command", "exit",
        "command", "about",
        "command", "staticevaluation B:WK4:B11",
        "command", "initvorn",
        "command", "about",
        "command", "staticevaluation W:W22:BK29",
    });
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_NE(lines[2].find("\\n\\nUsing 1 MB for database cache\\n"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("Using 4-piece databases\\nDatabase Details:\\n" + f + "db2.idx\\n" + f + "db3.idx\\n" + f +
                            "db4.idx\\n"),
              std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3], commandline(1, "1536"));  // the setting; the about text tells the cache in use
    EXPECT_NE(lines[4].find("Database:\t" + code), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], commandline(1, "exit!"));
    EXPECT_NE(lines[6].find("\\n\\nUsing 0 MB for database cache\\n"), std::string::npos) << lines[6];
    EXPECT_NE(lines[7].find("Database:\t0"), std::string::npos) << lines[7];
    EXPECT_NE(lines[9].find("\\n\\nUsing 1 MB for database cache\\n"), std::string::npos) << lines[9];
    EXPECT_NE(lines[10].find("Database:\t" + code), std::string::npos) << lines[10];
}

TEST_F(HostInterface, StaticEvaluationNeedsNoInitialisation) {
    // Material and back rank come from tables that initialisation builds; the
    // command must not read them unbuilt when the host asks first.
    const std::string position = "staticevaluation W:W18,20,21,27,28,29,30,31,32:B1,2,3,4,6,7,8,11,16,17";
    const std::vector<std::string> lines = runhost({"command", position, "command", "initvorn", "command", position});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_NE(lines[0].find("Material:\t-183\\n"), std::string::npos) << lines[0];
}

TEST_F(HostInterface, StartupTableIs128MB) {
    host h({"command", "initvorn"}, false);
    h.finish();
    EXPECT_NE(h.output().find("allocating hashtable (128 MB)"), std::string::npos) << h.output();
}

// Every stored setting holds from the host's first call, whichever call that
// is: a library loaded fresh over a store holding one setting shows it in
// the first search and in the about text that follows.
TEST_F(HostInterface, StoredSettingsHoldFromTheFirstCall) {
    const std::string analyze[] = {"analyze", START, "1", "2", "0"};
    // Black wins at once here: getmove claims it, except in all-scores mode.
    const char* const WON = "B:W28:BK19,K24";
    struct testcase {
        const char* stored;
        bool analyzefirst;       // analyze before the first getmove
        const char* output;      // in the host's output (its console too)
        const char* lacking;     // nowhere in it
        const char* position = START;  // of the getmove
    };
    const testcase cases[] = {
        {"Evaluation=1\n", false, "Evaluating with the learned weights", "no learned weights are loaded"},
        {"Evaluation=1\n", true, "Evaluating with the learned weights", "no learned weights are loaded"},
        {"Hashsize=64\n", false, "allocating hashtable (64 MB)", "allocating hashtable (128 MB)"},
        {"Hashsize=64\n", true, "Using 64 MB for the hashtable", "allocating hashtable (128 MB)"},
        {"Threads=2\n", false, "Searching with 2 threads", "Searching with 1 thread\\n"},
        {"Use Book=0\n", false, "@ getmove 3 0 light-ok", "| book "},
        {"Use Book=2\n", false, "| book ", "not found in book"},
        {"DBpath=no-databases-here\n", false, "Using 0-piece databases", "Using 4-piece databases"},
        {"DBpath=no-databases-here\n", true, "Using 0-piece databases", "Using 4-piece databases"},
        {"All Scores=1\n", false, "@ getmove 3 ", "@ getmove 1 ", WON},
        {"All Scores=0\n", false, "@ getmove 1 ", "@ getmove 3 ", WON},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.analyzefirst ? " (analyze first)" : ""));
        if (std::string(c.stored) == "Threads=2\n" && maxthreads() < 2) continue;  // one processor takes one
        hostenvironment fresh;
        writefile(fresh.settingsfile(), c.stored);
        std::vector<std::string> steps;
        if (c.analyzefirst) steps.insert(steps.end(), std::begin(analyze), std::end(analyze));
        steps.insert(steps.end(), {"getmove", c.position, "0.05", "0", "0"});
        steps.insert(steps.end(), {"command", "about"});
        // The library beside its book and weights.
        host h(steps, false, VORN_SHIPPED_LIBRARY_PATH);
        h.finish();
        EXPECT_EQ(h.status(), 0) << h.output();
        EXPECT_NE(h.output().find(c.output), std::string::npos) << h.output();
        EXPECT_EQ(h.output().find(c.lacking), std::string::npos) << h.output();
        // Reading the store leaves it as it was.
        EXPECT_EQ(readfile(fresh.settingsfile()), c.stored);
    }
}

// The static evaluation of analyze, the first call of all, is the learned
// one when the store asks for it.
TEST_F(HostInterface, StoredEvaluationHoldsForAFirstAnalyze) {
    std::string values[2];
    for (int evaluation = 0; evaluation < 2; ++evaluation) {
        hostenvironment fresh;
        writefile(fresh.settingsfile(), "Evaluation=" + std::to_string(evaluation) + "\nHashsize=1\n");
        host h({"analyze", "W:W18,20,21,27,28,29,30,31,32:B1,2,3,4,6,7,8,11,16,17", "1", "1", "0"}, false,
               VORN_SHIPPED_LIBRARY_PATH);
        const std::vector<std::string> lines = h.finish();
        ASSERT_EQ(lines.size(), 1u) << h.output();
        values[evaluation] = lines[0];
    }
    EXPECT_NE(values[0], values[1]);
}

TEST_F(HostInterface, SettingsLiveFromProcessToProcess) {
    const std::string defaults =
        "# Vorn settings\nHashsize=128\nDBcachesize=1536\nUse Book=3\nAll Scores=0\nDBpath=\nThreads=1\nEvaluation=0\nSearch=0\n"
        "Version=1.88d\n";
    // The first command of all creates the file with the defaults.
    host first({"command", "name"}, false);
    first.finish();
    EXPECT_EQ(readfile(env.settingsfile()), defaults);

    EXPECT_EQ(runhost({"command", "set book 0", "command", "set dbpath /d b"}),
              (std::vector<std::string>{commandline(1, "Book set to 0"), commandline(1, "(untouched)")}));
    EXPECT_EQ(runhost({"command", "get book", "command", "get hashsize", "command", "get dbpath"}),
              (std::vector<std::string>{commandline(1, "0"), commandline(1, "1"), commandline(1, "/d b")}));

    // A damaged file gives the defaults, and the log says why.
    writefile(env.settingsfile(), "Hashsize=7\nthis is no setting\n");
    std::filesystem::create_directories(logfolder());
    EXPECT_EQ(runhost({"command", "get book", "command", "get dbpath", "command", "initvorn"}),
              (std::vector<std::string>{commandline(1, "3"), commandline(1, ""),
                                        commandline(1, "vorn is initialized")}));
    EXPECT_NE(readfile(logfolder() / "vornlog.txt").find("is damaged"), std::string::npos);
}

TEST_F(HostInterface, ProcessesRunningTogetherHaveTheirOwnNumbersAndLogs) {
    std::filesystem::create_directories(logfolder());
    const std::string kings = "W:WK30,K31:BK1,K2";
    // The first initialises twice: it must still hold one number only.
    host first({"command", "initvorn", "command", "initvorn", "getmove", START, "0.02", "1", "0", "wait"});
    first.waitready();
    host second({"getmove", kings, "0.02", "1", "0", "wait"});
    second.waitready();
    const std::string log0 = readfile(logfolder() / "vornlog.txt");
    const std::string log1 = readfile(logfolder() / "vornlog[1].txt");
    EXPECT_NE(log0.find(boardprintout(START)), std::string::npos) << log0;
    EXPECT_EQ(log0.find(boardprintout(kings)), std::string::npos) << log0;
    EXPECT_NE(log1.find(boardprintout(kings)), std::string::npos) << log1;
    EXPECT_EQ(log1.find(boardprintout(START)), std::string::npos) << log1;
    for (const std::string* log : {&log0, &log1}) EXPECT_NE(log->find("\ninitvorn done!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(logfolder() / "vornlog[2].txt"));

    // A killed process frees its number for the next one.
    first.killhard();
    std::filesystem::remove(logfolder() / "vornlog.txt");
    host third({"command", "initvorn", "wait"});
    third.waitready();
    EXPECT_NE(readfile(logfolder() / "vornlog.txt").find("\ninitvorn done!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(logfolder() / "vornlog[2].txt"));
    second.finish();
    third.finish();
}

TEST_F(HostInterface, GetmoveRefusesImpossibleBoards) {
    const char* const boards[] = {
        "B:W21,22:B1,2,3,4,5,6,7,8,9,10,11,12,13",
        "W:WK1,K2,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,K13,K14:B32",
    };
    for (const char* board : boards) {
        SCOPED_TRACE(board);
        const std::vector<std::string> lines = runhost({"getmove", board, "0.05", "0", "0"});
        ASSERT_EQ(lines.size(), 1u);
        const getmoveline g = readgetmove(lines[0]);
        EXPECT_EQ(g.result, 3);
        EXPECT_EQ(g.light, "light-ok");
        EXPECT_EQ(g.status.rfind("impossible position: ", 0), 0u) << g.status;
        // The board comes back as it was.
        hostboard expected;
        int color = 0;
        texttoboard(board, expected, color);
        position p{};
        boardtoposition(expected, p);
        p.color = color;
        EXPECT_EQ(g.position, positiontext(p));
    }
}

TEST_F(HostInterface, PlayNowSetBeforeTheCallIsCleared) {
    // A flag already set would stop the search at its first node; cleared, the
    // search deepens as usual. Ten times the budget as the hard limit keeps
    // the engine from setting the flag itself; a second's budget lets it
    // reach depth 3 even while a loaded machine holds it back for a while.
    const std::vector<std::string> lines = runhost({"getmove", START, "1.0", "16", "1"});
    ASSERT_EQ(lines.size(), 1u);
    const getmoveline g = readgetmove(lines[0]);
    EXPECT_EQ(g.flag, 0);
    EXPECT_EQ(g.status.find("interrupt"), std::string::npos) << g.status;
    int depth = 0;
    ASSERT_EQ(std::sscanf(g.status.c_str(), "depth %d/", &depth), 1) << g.status;
    EXPECT_GE(depth, 3) << g.status;
}

TEST_F(HostInterface, AnalyzeModes) {
    const std::string won = "B:W28:BK19,K24";      // black wins at once
    const std::string nomove = "W:W:BK19";         // white has nothing left
    const std::string middle = "B:W17,21,26,K3:B6,10,14,K27";
    const std::vector<std::string> lines = runhost({
        "analyze", middle, "1", "5", "0",     // depth 5
        "analyze", middle, "1", "5", "0",     // the same again: the table is emptied first
        "analyze", middle, "1", "1", "0",     // depths 1 and 3, as for 3
        "analyze", middle, "1", "-4", "0",
        "analyze", middle, "1", "3", "0",
        "analyze", middle, "0", "0", "0",     // no time: stops after depth 3
        "analyze", won, "2", "0", "0",        // until decided
        "analyze", nomove, "2", "0", "0",
        "analyze", nomove, "1", "1", "0",
        "analyze", "B:W21:B1,2,3,4,5,6,7,8,9,10,11,12,13", "1", "3", "0",
    });
    ASSERT_EQ(lines.size(), 10u);
    std::vector<analyzeline> a;
    for (const std::string& line : lines) a.push_back(readanalyze(line));
    for (const analyzeline& x : a) EXPECT_EQ(x.same, "same");
    EXPECT_EQ(a[0].value, a[1].value);
    EXPECT_EQ(a[2].value, a[4].value);
    EXPECT_EQ(a[3].value, a[4].value);
    EXPECT_EQ(a[5].value, a[4].value);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(a[i].evaluation, a[0].evaluation) << "the static evaluation depends on the mode";
    EXPECT_GT(a[6].value, 1900);
    EXPECT_EQ(a[7].value, -2000);
    EXPECT_EQ(a[8].value, -2000);
    EXPECT_EQ(a[9].value, 0);
    EXPECT_EQ(a[9].evaluation, 0);
}

// The process ends while another thread searches: the library's teardown
// at the end of the process must leave the table to the system, not pull it
// away under the search.
TEST_F(HostInterface, TheEndOfTheProcessLeavesTheTableToTheSearch) {
    for (int run = 0; run < 5; ++run) {
        host h({"exitwhilesearching", "0.2"});
        const std::vector<std::string>& lines = h.finish();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "exiting");
        EXPECT_EQ(h.status(), 0) << "run " << run << "\n" << h.output();
    }
}

TEST_F(HostInterface, EveryCallAfterExitAndAfterAReloadWorks) {
    std::filesystem::create_directories(logfolder());
    // Budgets of a tenth of a second: every search completes its first
    // iteration (and so writes a depth line) well within the hard limit,
    // also on a loaded machine.
    const std::vector<std::string> lines = runhost({
        "getmove", START, "0.1", "1", "0",
        "command", "exit",
        "command", "exit",
        "getmove", START, "0.1", "1", "0",
        "command", "exit",
        "analyze", START, "1", "3", "0",
        "command", "exit",
        "command", "perft " START " 3",
        "command", "staticevaluation " START,
        "reload",
        "command", "about",
        "command", "set hashsize 1",
        "getmove", START, "0.1", "1", "0",
        "analyze", START, "1", "3", "0",
    });
    ASSERT_EQ(lines.size(), 13u);
    // The unload ended the engine: the library is loaded afresh.
    EXPECT_NE(lines[9].find("Engine not initialized yet!"), std::string::npos) << lines[9];
    for (const size_t i : {0, 3, 11}) {
        const getmoveline g = readgetmove(lines[i]);
        EXPECT_EQ(g.result, 3) << lines[i];
        EXPECT_NE(g.position, START) << lines[i];
        EXPECT_EQ(g.status.rfind("depth ", 0), 0u) << lines[i];
    }
    EXPECT_EQ(lines[1], commandline(1, "exit!"));
    EXPECT_EQ(lines[2], commandline(1, "exit!"));
    EXPECT_EQ(readanalyze(lines[5]).same, "same");
    EXPECT_EQ(lines[7], commandline(1, "Perft returned 302"));
    EXPECT_EQ(lines[8].rfind("command 1 evaluation from point of view of side to move is:", 0), 0u) << lines[8];
    EXPECT_EQ(readanalyze(lines[12]).value, readanalyze(lines[5]).value);
    // The reloaded engine has the process's number again.
    EXPECT_NE(readfile(logfolder() / "vornlog.txt").find("\ninitvorn done!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(logfolder() / "vornlog[1].txt"));
}

}  // namespace
}  // namespace vorn
