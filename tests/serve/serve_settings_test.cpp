// vorn serve's settings requests against an engine whose store fails: what
// the request had changed is put back, and the answer says what failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "serve/api.h"
#include "serve/enginesession.h"

namespace vorn::serve {
namespace {

std::vector<std::string> sent;
std::map<std::string, int> stored = {{"hashsize", 64}, {"dbmbytes", 0}, {"book", 3}, {"allscores", 0}};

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
    if (std::sscanf(command, "set %31s %d", name, &value) == 2) {
        stored[name] = value;
        const bool fails = std::strcmp(name, "hashsize") == 0 && value != 64;
        std::snprintf(reply, VORN_REPLYSIZE, "%s", fails ? "Message Cannot access registry!" : "set");
        return fails ? 0 : 1;
    }
    return 0;
}

int VORN_CALL novalue(const vorn_position*, void*, int, int, double, int*) { return 0; }

TEST(ServeSettings, AFailedSettingPutsBackWhatTheRequestChanged) {
    initsession(engineapi{nomove, failinghash, novalue});
    sent.clear();
    const answer a = changesettingsrequest(R"({"book": 1, "dbmbytes": 512, "hashsize": 128})");
    EXPECT_EQ(a.status, 500);
    EXPECT_NE(a.body["error"].get<std::string>().find("hashsize"), std::string::npos);
    EXPECT_EQ(stored["book"], 3);
    EXPECT_EQ(stored["hashsize"], 64);
    // The cache reads back as 0 (nothing allocated), which is not its stored
    // setting: it is not "put back" to 0.
    for (const std::string& c : sent) EXPECT_NE(c, "set dbmbytes 0");
    resetsession();
}

}  // namespace
}  // namespace vorn::serve
