// The generated 2- to 7-piece set (VORN_DBPATH7 names its folder; it takes
// hours to make, so the test is skipped without it): vorn dbgen --verify on a
// random sample of 2 million 7-piece positions, read through a cache that
// holds only a part of the set, finds no wrong or unknown value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <string>


namespace vorn {
namespace {

TEST(SevenPiecesSlow, TheVerifierFindsNoWrongValueInTwoMillionPositions) {
    const char* folder = std::getenv("VORN_DBPATH7");
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "VORN_DBPATH7 names no generated 7-piece set";
    const std::string command = std::string(VORN_CLI_PATH) + " dbgen --verify " + folder +
                                " --sample 2000000 --cache 64 --threads 8";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    const int status = pclose(pipe);
    std::printf("%s", out.c_str());
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("db7: 2000000 positions without a capture checked"), std::string::npos) << out;
    const std::regex eachsize("db[2-7]: [0-9]+ positions without a capture checked: .*; 0 wrong, 0 unknown");
    EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), eachsize), std::sregex_iterator()), 6) << out;
    // 64 MB hold a part of the set: blocks were paged in and pushed out.
    std::smatch cache;
    ASSERT_TRUE(std::regex_search(out, cache, std::regex("cache: ([0-9]+) of ([0-9]+) blocks.* ([0-9]+) evicted")))
        << out;
    EXPECT_LT(std::stoll(cache[1]), std::stoll(cache[2]));
    EXPECT_GT(std::stoll(cache[3]), 0);
}

}  // namespace
}  // namespace vorn
