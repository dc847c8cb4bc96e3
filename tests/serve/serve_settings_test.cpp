// vorn serve's settings requests against an engine of the test's own: what
// they show and change, what they refuse, and, when the engine's store
// fails, that what the request had changed is put back and the answer says
// what failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "interface/settingtable.h"
#include "serve/api.h"
#include "serve/enginesession.h"

namespace vorn::serve {
namespace {

std::vector<std::string> sent;
std::map<std::string, int> stored = {{"hashsize", 64}, {"dbmbytes", 0}, {"book", 3}, {"allscores", 0},
                                     {"evaluation", 0}};
// The about text of the engine, and whether it says it has learned weights
// when asked.
std::string abouttext;
bool weightsloaded = false;

int VORN_CALL nomove(int[8][8], int, double, char* status, int*, int) {
    std::snprintf(status, VORN_STATUSTEXTSIZE, "no search here");
    return VORN_UNKNOWN;
}

// Every set is kept in memory; "set hashsize" then fails to be stored.
int VORN_CALL failinghash(const char* command, char* reply) {
    sent.emplace_back(command);
    char name[32] = "";
    int value = 0;
    if (std::sscanf(command, "get %31s", name) == 1) {
        std::snprintf(reply, VORN_REPLYSIZE, "%d", stored.count(name) ? stored[name] : 0);
        return 1;
    }
    if (std::strcmp(command, "about") == 0) {
        std::snprintf(reply, VORN_REPLYSIZE, "%s", abouttext.c_str());
        return 1;
    }
    if (std::sscanf(command, "set %31s %d", name, &value) == 2) {
        stored[name] = value;
        const bool fails = std::strcmp(name, "hashsize") == 0 && value != 64;
        std::snprintf(reply, VORN_REPLYSIZE, "%s", fails ? "Message Cannot access registry!" : "set");
        return fails ? 0 : 1;
    }
    return 0;
}

int VORN_CALL novalue(const vorn_position*, void*, int, int, double, int*) { return 0; }

bool learnedloaded() { return weightsloaded; }

bool sentaset() {
    for (const std::string& c : sent) {
        if (c.rfind("set ", 0) == 0) return true;
    }
    return false;
}

TEST(ServeSettings, TheEvaluationIsShownAndChanged) {
    initsession(engineapi{nomove, failinghash, novalue, nullptr, nullptr, learnedloaded});
    stored["evaluation"] = 0;
    weightsloaded = true;
    answer a = settingsrequest();
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["evaluation"], 0);
    EXPECT_EQ(a.body["learned"], true);

    sent.clear();
    a = changesettingsrequest(R"({"evaluation": 1})");
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body["evaluation"], 1);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "set evaluation 1"), sent.end());
    EXPECT_EQ(settingsrequest().body["evaluation"], 1);

    // Without weights the engine cannot search with the learned evaluation:
    // the page is told so.
    weightsloaded = false;
    EXPECT_EQ(settingsrequest().body["learned"], false);
    a = changesettingsrequest(R"({"evaluation": 0})");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(stored["evaluation"], 0);
    resetsession();
}

TEST(ServeSettings, ABadEvaluationIsRefusedAndChangesNothing) {
    initsession(engineapi{nomove, failinghash, novalue, nullptr, nullptr, learnedloaded});
    stored["evaluation"] = 0;
    stored["book"] = 3;
    for (const char* body : {R"({"evaluation": 2})", R"({"evaluation": -1})", R"({"evaluation": "1"})",
                             R"({"evaluation": 0.5})", R"({"evaluation": true})", R"({"book": 1, "evaluation": 7})"}) {
        sent.clear();
        const answer a = changesettingsrequest(body);
        EXPECT_EQ(a.status, 400) << body;
        EXPECT_NE(a.body["error"].get<std::string>().find("\"evaluation\" must be a whole number from 0 to 1"),
                  std::string::npos)
            << body << ": " << a.body["error"];
        EXPECT_FALSE(sentaset()) << body;
    }
    EXPECT_EQ(stored["evaluation"], 0);
    EXPECT_EQ(stored["book"], 3);

    // While the engine works the change waits for nothing: it is refused.
    std::string holder;
    ASSERT_TRUE(begintask("a move", holder));
    sent.clear();
    const answer busy = changesettingsrequest(R"({"evaluation": 1})");
    EXPECT_EQ(busy.status, 409);
    EXPECT_NE(busy.body["error"].get<std::string>().find("busy with a move"), std::string::npos) << busy.body;
    EXPECT_TRUE(sent.empty());
    endtask();
    EXPECT_EQ(stored["evaluation"], 0);
    resetsession();
}

// The route takes the settings of the engine's settings table, in their
// rows' ranges: the book's four modes, threads up to the processors, and no
// name the table lacks.
TEST(ServeSettings, EveryRowOfTheTableWithinItsRange) {
    initsession(engineapi{nomove, failinghash, novalue, nullptr, nullptr, learnedloaded});
    stored["hashsize"] = 64;
    const answer shown = settingsrequest();
    for (const settingrow& row : settingrows()) EXPECT_TRUE(shown.body.contains(row.name)) << row.name;
    EXPECT_TRUE(shown.body["dbpath"].is_string());
    const std::string threads = std::to_string(settinghigh(*findsetting("threads")));
    struct testcase {
        std::string body;
        int status;
        std::string error;
    };
    const testcase cases[] = {
        {R"({"book": 3})", 200, ""},
        {R"({"book": 4})", 400, "\"book\" must be a whole number from 0 to 3"},
        {R"({"threads": 0})", 400, "\"threads\" must be a whole number from 1 to " + threads},
        {R"({"threads": )" + threads + "}", 200, ""},
        {R"({"allscores": 2})", 400, "\"allscores\" must be a whole number from 0 to 1"},
        {R"({"Search": 1})", 400, "unknown setting \"Search\""},
        {R"({"dbpath": "/x"})", 400, "\"dbpath\" names a folder"},
        {R"({})", 400, "no setting given (hashsize, dbmbytes, book, allscores, dbpath, threads, evaluation, search)"},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.body);
        sent.clear();
        const answer a = changesettingsrequest(c.body);
        EXPECT_EQ(a.status, c.status) << a.body.dump();
        if (c.status != 200) {
            EXPECT_NE(a.body["error"].get<std::string>().find(c.error), std::string::npos) << a.body["error"];
            EXPECT_FALSE(sentaset());
        }
    }
    resetsession();
}

// An engine that cannot be asked (a loaded library) has the weights when its
// about text says it evaluates with them.
TEST(ServeSettings, WithoutTheQuestionTheAboutTextTellsOfTheWeights) {
    initsession(engineapi{nomove, failinghash, novalue});
    abouttext = "Vorn\n\nSearching with 1 thread\nEvaluating with the learned weights\n\nCompile options:";
    EXPECT_EQ(settingsrequest().body["learned"], true);
    abouttext = "Vorn\n\nSearching with 1 thread\nEvaluating by hand-tuned terms: no learned weights are loaded";
    EXPECT_EQ(settingsrequest().body["learned"], false);
    abouttext.clear();
    EXPECT_EQ(settingsrequest().body["learned"], false);
    resetsession();
}

TEST(ServeSettings, AFailedSettingPutsBackWhatTheRequestChanged) {
    initsession(engineapi{nomove, failinghash, novalue});
    sent.clear();
    const answer a = changesettingsrequest(R"({"book": 1, "dbmbytes": 512, "hashsize": 128})");
    EXPECT_EQ(a.status, 500);
    EXPECT_NE(a.body["error"].get<std::string>().find("hashsize"), std::string::npos);
    EXPECT_EQ(stored["book"], 3);
    EXPECT_EQ(stored["hashsize"], 64);
    // The cache reads back as 0 from this engine, which no setting takes: it
    // is not "put back" to 0.
    for (const std::string& c : sent) EXPECT_NE(c, "set dbmbytes 0");
    resetsession();
}

}  // namespace
}  // namespace vorn::serve
