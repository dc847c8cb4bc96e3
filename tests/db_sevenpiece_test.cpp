// The generated 2- to 7-piece set (VORN_DBPATH7 names its folder; it takes
// hours to make, so the test is skipped without it): vorn dbgen --verify on a
// random sample of 2 million 7-piece positions, read through a cache that
// holds only a part of the set, finds no wrong or unknown value.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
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
    // A line for each size, none with a wrong or unknown value; then the
    // cache: 64 MB hold a part of the set, so blocks were paged in and out.
    int sizes = 0;
    long long slots = 0, blocks = 0, mb = 0, hits = 0, reads = 0, evicted = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("db", 0) == 0 && line.find("positions without a capture checked") != std::string::npos) {
            ++sizes;
            EXPECT_NE(line.find("; 0 wrong, 0 unknown"), std::string::npos) << line;
        }
        if (line.rfind("cache: ", 0) == 0) {
            EXPECT_EQ(std::sscanf(line.c_str(), "cache: %lld of %lld blocks (%lld MB); %lld hits, %lld blocks read, %lld evicted",
                                  &slots, &blocks, &mb, &hits, &reads, &evicted),
                      6)
                << line;
        }
    }
    EXPECT_EQ(sizes, 6) << out;
    EXPECT_EQ(mb, 64);
    EXPECT_LT(slots, blocks);
    EXPECT_GT(reads, 0);
    EXPECT_GT(evicted, 0);
}

}  // namespace
}  // namespace vorn
