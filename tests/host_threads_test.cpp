// The thread contract of the shared library, loaded as a host loads it:
// during a search only the play-now flag changes from another thread; a
// command that would change what the search reads is refused, the search's
// answer does not change, and the engine takes the command once it is done.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "game/enginelibrary.h"
#include "interface/vorn.h"

namespace vorn {
namespace {

class HostThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(loadengine(VORN_LIBRARY_PATH, EXPORT_ENGINECOMMAND | EXPORT_ANALYZE, library, error)) << error;
        command = library.enginecommand;
        analyze = library.analyze;
    }
    static void TearDownTestSuite() {
        unloadengine(library);
        command = nullptr;
        analyze = nullptr;
    }
    static std::string send(const char* text, int& result) {
        char reply[VORN_REPLYSIZE] = "";
        result = command(text, reply);
        return reply;
    }
    static enginelibrary library;
    static enginecommandfunction command;
    static analyzefunction analyze;
};
enginelibrary HostThreads::library;
enginecommandfunction HostThreads::command = nullptr;
analyzefunction HostThreads::analyze = nullptr;

// A middle-game position and a depth that keeps one thread busy for a while,
// also under the thread sanitizer.
constexpr char MIDDLE[] = "B:W18,19,21,23,24,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,9,10,12,14,15";
constexpr int DEPTH = 19;

int searchvalue(analyzefunction analyze, const position& p) {
    const vorn_position q{p.blackmen, p.blackkings, p.whitemen, p.whitekings, p.color};
    int staticvalue = 0;
    return analyze(&q, nullptr, VORN_ANALYZE_DEPTH, DEPTH, 0, &staticvalue);
}

TEST_F(HostThreads, CommandsThatChangeTheSearchAreRefusedWhileItRuns) {
    position p;
    std::string error;
    ASSERT_TRUE(parsepositiontext(MIDDLE, p, error)) << error;
    int result = 0;
    send("set threads 1", result);
    const int alone = searchvalue(analyze, p);

    const std::vector<const char*> refused = {"set hashsize 64", "set threads 2", "set dbpath /nowhere",
                                              "set dbmbytes 64", "exit", "initvorn"};
    std::atomic<bool> searching = false, searched = false;
    int during = 0;
    std::thread search([&] {
        searching = true;
        during = searchvalue(analyze, p);
        searched = true;
    });
    // A probe that changes nothing when it gets through before the search
    // holds the engine; its refusal says the search runs.
    while (!searching) std::this_thread::yield();
    bool refusedonce = false;
    while (!refusedonce && !searched) {
        refusedonce = send("set threads 1", result).find("is searching") != std::string::npos;
        std::this_thread::yield();
    }
    if (!refusedonce) {
        search.join();
        FAIL() << "no command was refused during a search of depth " << DEPTH;
    }
    std::vector<std::string> replies;
    std::vector<int> results;
    for (const char* text : refused) {
        replies.push_back(send(text, result));
        results.push_back(result);
    }
    // Questions are answered during the search.
    EXPECT_EQ(send("get threads", result), "1");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(send("name", result).rfind("Vorn", 0), 0u);
    search.join();

    for (size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(results[i], 0) << refused[i];
        EXPECT_NE(replies[i].find("The engine is searching"), std::string::npos) << refused[i] << ": " << replies[i];
    }
    EXPECT_EQ(during, alone) << "a refused command changed the search";
    EXPECT_EQ(send("get threads", result), "1");
    EXPECT_EQ(send("get hashsize", result), send("get hashsize", result));
    EXPECT_EQ(send("get dbpath", result).find("/nowhere"), std::string::npos);
    // After the search, the same commands are carried out.
    send("set threads 1", result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(send("exit", result), "exit!");
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace vorn
