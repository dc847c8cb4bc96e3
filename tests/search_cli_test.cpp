// The search commands of the vorn command: a move, a self-play game written
// as PDN and read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vorn {
namespace {

struct runresult {
    int status;
    std::string output;
};

runresult run(const std::string& arguments) {
    const std::string command = std::string(VORN_CLI_PATH) + " " + arguments + " </dev/null 2>&1";
    runresult r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
    r.status = pclose(pipe);
    return r;
}

TEST(SearchCli, MovePrintsStatusMoveClaimAndPosition) {
    const runresult r = run("move B:W5,K30:BK6,K1 --time 0.1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("depth 1/"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nmove "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nclaim "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nposition W:"), std::string::npos) << r.output;
    EXPECT_NE(run("move start --time x").status, 0);
}

TEST(SearchCli, SelfPlayGamesLoadBack) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vorn_selfplay_" + std::to_string(getpid()) + ".pdn");
    std::filesystem::remove(file);
    const runresult a = run("play --time 0.01 --opening \"9-13 21-17 5-9\" --pdn " + file.string());
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_NE(a.output.find("result "), std::string::npos);
    const runresult b = run("play --time 0.01 --from W:W21,22,K30:B5,6,K9 --pdn " + file.string());
    ASSERT_EQ(b.status, 0) << b.output;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[FEN \"W:W21,22,K30:B5,6,K9\"]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("1. 9-13 21-17 2. 5-9"), std::string::npos) << text.str();
    const runresult check = run("pdn " + file.string());
    EXPECT_EQ(check.status, 0) << check.output << text.str();
    EXPECT_NE(check.output.find("2 games, 0 bad"), std::string::npos) << check.output;

    // A record with an illegal move is refused.
    std::ofstream bad(file);
    bad << "[Event \"x\"]\n[Result \"1-0\"]\n\n1. 9-13 12-16 1-0\n";
    bad.close();
    EXPECT_NE(run("pdn " + file.string()).status, 0);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace vorn
