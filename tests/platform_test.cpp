// The platform layer's paths, current directory, system memory and lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platformexercise.h"

namespace vorn::platform {
namespace {

TEST(Platform, LibraryFolderIsTheFolderOfTheRunningProgram) {
    // The tests link the engine into their program, so its code was loaded
    // from the test program's file.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    ASSERT_FALSE(error);
    EXPECT_EQ(libraryfolder(), self.parent_path().string());
}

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
        const testing::regioncheck r = testing::exerciseregion(BYTES, [](const unsigned char*, bool) {});
        EXPECT_TRUE(r.obtained && r.zerofilled && r.writable) << r.obtained << r.zerofilled << r.writable;
    }
    EXPECT_EQ(reservememory(0), nullptr);
    // More than any machine has: refused, not a crash.
    EXPECT_EQ(reservememory(SIZE_MAX / 2), nullptr);
    releasememory(nullptr, BYTES);
}

TEST(Platform, PhysicalMemoryIsTold) {
    // Some megabytes and less than a petabyte: a machine's memory.
    EXPECT_GT(physicalmemory(), uint64_t{64} << 20);
    EXPECT_LT(physicalmemory(), uint64_t{1} << 50);
}

// A file renamed into place is the whole new file, or the call fails and
// says why, leaving the old one.
TEST(Platform, FilesAreRenamedIntoPlaceWhole) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorn_rename_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const testing::renamecheck r = testing::exerciserename(folder);
    EXPECT_TRUE(r.replaced);
    EXPECT_TRUE(r.created);
    EXPECT_TRUE(r.missingrefused);
    EXPECT_TRUE(r.foldermissingrefused);
    std::filesystem::remove_all(folder);
}

TEST(Platform, CriticalSectionExcludesOtherThreads) {
    EXPECT_EQ(testing::countunderlock(4, 200000), int64_t{4} * 200000);
}

}  // namespace
}  // namespace vorn::platform
