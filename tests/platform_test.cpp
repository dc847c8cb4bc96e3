// The platform layer's paths, current directory, system memory and lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace vorn::platform {
namespace {

TEST(Platform, PathsAreJoinedWithOneSeparator) {
    struct pathcase {
        const char* folder;
        const char* relative;
        const char* joined;
    };
    const pathcase cases[] = {
        {"/home/a/Documents", "Quellwright/Vorn/vornlog.txt", "/home/a/Documents/Quellwright/Vorn/vornlog.txt"},
        {"/home/a/Documents/", "Quellwright/Vorn/vornlog[1].txt", "/home/a/Documents/Quellwright/Vorn/vornlog[1].txt"},
        {"", "engines/book.bin", "engines/book.bin"},
        {"/", "db6.idx", "/db6.idx"},
        {"relative/dir", "db6.cpr", "relative/dir/db6.cpr"},
    };
    for (const pathcase& c : cases) EXPECT_EQ(joinpath(c.folder, c.relative), c.joined) << c.folder;
    EXPECT_EQ(nativepath("engines/book.bin"), "engines/book.bin");
    EXPECT_EQ(PATHSEPARATOR, '/');
}

TEST(Platform, CurrentDirectoryRoundTrip) {
    const std::string start = currentdirectory();
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start, std::filesystem::current_path().string());

    char scratch[] = "/tmp/vorn_platform_XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string other = std::filesystem::canonical(scratch).string();
    ASSERT_TRUE(setcurrentdirectory(other));
    EXPECT_EQ(currentdirectory(), other);
    EXPECT_FALSE(setcurrentdirectory(other + "/missing"));
    EXPECT_EQ(currentdirectory(), other) << "a failed change leaves the directory";
    EXPECT_FALSE(setcurrentdirectory(""));
    ASSERT_TRUE(setcurrentdirectory(start));
    EXPECT_EQ(currentdirectory(), start);
    std::filesystem::remove(scratch);
}

TEST(Platform, SystemMemoryIsZeroFilledAndGivenBack) {
    constexpr size_t BYTES = 3 * 1048576 + 100;  // not a multiple of the page size
    for (int round = 0; round < 3; ++round) {
        auto* region = static_cast<unsigned char*>(reservememory(BYTES));
        ASSERT_NE(region, nullptr);
        bool zero = true;
        for (size_t i = 0; i < BYTES; i += 4093) zero = zero && region[i] == 0;
        EXPECT_TRUE(zero && region[BYTES - 1] == 0);
        for (size_t i = 0; i < BYTES; i += 1024) region[i] = static_cast<unsigned char>(i >> 10);
        region[BYTES - 1] = 7;
        EXPECT_EQ(region[5 * 1024], 5);
        releasememory(region, BYTES);
    }
    EXPECT_EQ(reservememory(0), nullptr);
    // More than any machine has: refused, not a crash.
    EXPECT_EQ(reservememory(SIZE_MAX / 2), nullptr);
    releasememory(nullptr, BYTES);
}

TEST(Platform, CriticalSectionExcludesOtherThreads) {
    criticalsection section;
    int64_t counter = 0;  // a plain, non-atomic value: the lock alone keeps it right
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i) {
                const criticalscope hold(section);
                counter = counter + 1;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, int64_t{THREADS} * ROUNDS);
}

}  // namespace
}  // namespace vorn::platform
