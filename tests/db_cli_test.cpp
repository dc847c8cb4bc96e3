// vorn db: the answer with its slice and index, what the set-up found, and
// the folder beside the program that holds the databases shipped with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dbtestset.h"
#include "tests/runprogram.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::runprogram;
using testing::runvorn;

// The value line, before the moves' values.
std::string firstline(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

class DbCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-dbcli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        testing::writetestset(folder / "set");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_F(DbCommand, TheWorkedExampleAndItsColourExchangedTwin) {
    const std::string expected = "slice 2945 (0,1,1,0,0,2,w) index 121 block 0";
    const std::string value = testing::steppeddigit(121) == 0 ? "win" : testing::steppeddigit(121) == 1 ? "loss" : "draw";
    // A black man on square 11 (bit 9) and a white king on square 4 (bit 0).
    const testing::programoutput a = runvorn("db B:WK4:B11 --dbpath " + (folder / "set").string(), true);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(firstline(a.out), value + " " + expected + " mirrored\n");
    EXPECT_NE(a.out.find("\nmoves by the databases:\n  11-16    "), std::string::npos) << a.out;
    const testing::programoutput b = runvorn("db W:W22:BK29 --dbpath " + (folder / "set").string(), true);
    EXPECT_EQ(firstline(b.out), value + " " + expected + "\n");
}

TEST_F(DbCommand, APositionWithACaptureToMakeIsNotStored) {
    // Every position of the slice stored as a loss, also where white must
    // capture (23x14, to a draw).
    const fs::path set = folder / "captures";
    testing::writetestdatabase(set, "db2", testing::buildtestdatabase({}));
    testing::writetestdatabase(set, "db3", testing::buildtestdatabase({{{1, 1, 0, 1, 4, 0, 1}, nullptr, 2}}));
    // The capture is resolved through the position after it, which no
    // database of the set holds.
    EXPECT_EQ(runvorn("db W:WK23:B18,K1 --dbpath " + set.string(), true).out,
              "unknown (a capture to make: not stored; by its captures: unknown)\nmoves by the databases:\n"
              "  23x14    unknown\n");
    EXPECT_EQ(firstline(runvorn("db W:WK32:B18,K1 --dbpath " + set.string(), true).out),
              "loss slice " + std::to_string(slicenumber({1, 1, 0, 1, 4, 0, 1})) + " (1,1,0,1,4,0,w) single value\n");
}

TEST_F(DbCommand, InfoAndRefusals) {
    const testing::programoutput info = runvorn("db --info --dbpath " + (folder / "set").string(), true);
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("largest database: 4 pieces"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("db3.idx      in use, 6 blocks from global block 1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("cache: 2000 blocks, 1 MB"), std::string::npos) << info.out;

    EXPECT_EQ(runvorn("db").status, 2);
    EXPECT_EQ(runvorn("db start --info").status, 2);
    EXPECT_EQ(runvorn("db B:W99:B1").status, 2);
    EXPECT_EQ(runvorn("db B:WK4:B11 --dbpath " + (folder / "none").string(), true).out,
              "unknown: no databases in " + (folder / "none").string() + " (no such folder)\n");
    EXPECT_EQ(runvorn("db start --dbpath " + (folder / "set").string(), true).out, "unknown (beyond the databases)\n");
}

TEST_F(DbCommand, AnEmptyFolderSettingReadsTheWorkingDirectoryThenTheFolderBesideTheProgram) {
    // A copy of the program with the set beside it, run from a folder
    // without databases.
    fs::create_directories(folder / "bin");
    fs::copy_file(VORN_CLI_PATH, folder / "bin" / "vorn");
    fs::rename(folder / "set", folder / "bin" / "db");
    fs::create_directories(folder / "work");
    const std::string run = "cd " + (folder / "work").string() + " && " + (folder / "bin" / "vorn").string();
    const testing::programoutput beside = runprogram(run, "db --info", true);
    EXPECT_NE(beside.out.find("folder: " + (folder / "bin" / "db").string()), std::string::npos) << beside.out;
    EXPECT_NE(beside.out.find("largest database: 4 pieces"), std::string::npos) << beside.out;

    // Databases in the working directory come first.
    testing::writetestset(folder / "work");
    const testing::programoutput here = runprogram(run, "db --info", true);
    EXPECT_NE(here.out.find("folder: " + (folder / "work").string() + " (the working directory)\n"), std::string::npos)
        << here.out;

    // Neither holds any: both are named.
    fs::remove_all(folder / "bin" / "db");
    for (const char* name : {"db2", "db3", "db4"}) {
        fs::remove(folder / "work" / (std::string(name) + ".idx"));
        fs::remove(folder / "work" / (std::string(name) + ".cpr"));
    }
    const testing::programoutput none = runprogram(run, "db start", true);
    EXPECT_EQ(none.out, "unknown: no databases in " + (folder / "work").string() + " (the working directory) or " +
                            (folder / "bin" / "db").string() + "\n");
}

// What --info says of a set of 2 to 4 pieces, of an empty folder and of a
// missing one: the files there and not there in words, an empty set as empty.
TEST_F(DbCommand, InfoSaysWhatIsThereAndWhatIsNot) {
    fs::create_directories(folder / "empty");
    struct infocase {
        std::string folder;
        std::vector<std::string> said;
        std::vector<std::string> unsaid;
    };
    const std::string set = (folder / "set").string(), empty = (folder / "empty").string(),
                      missing = (folder / "missing").string();
    const infocase cases[] = {
        {set,
         {"folder: " + set + "\n", "  no 5-piece files (db5.idx, db5.cpr)\n", "  no 7-piece files (db7.idx, db7.cpr)\n",
          "holds every block (100.0% of the blocks)"},
         {"is null!", "no 4-piece files"}},
        {empty,
         {"folder: none found\n", "databases: none: no database files in " + empty + "\n",
          "cache: 2000 blocks, 1 MB: empty, there are no blocks to hold\n"},
         {"is null!", "holds every block", "largest database"}},
        {missing, {"databases: none: no database files in " + missing + " (no such folder)\n"}, {"is null!"}},
    };
    for (const infocase& c : cases) {
        const testing::programoutput info = runvorn("db --info --dbpath " + c.folder, true);
        EXPECT_EQ(info.status, 0) << c.folder;
        for (const std::string& text : c.said) EXPECT_NE(info.out.find(text), std::string::npos) << text << "\n" << info.out;
        for (const std::string& text : c.unsaid) EXPECT_EQ(info.out.find(text), std::string::npos) << text << "\n" << info.out;
    }
}

// A position whose game is over is said to be so, without a slice.
TEST_F(DbCommand, AGameThatIsOverIsSaidPlainly) {
    struct overcase {
        const char* fen;
        const char* said;
    };
    const overcase cases[] = {
        {"B:W8,11:B4", "loss: Black has no move, the game is over\n"},
        {"W:W29:B22,25", "loss: White has no move, the game is over\n"},
        {"B:W:BK1", "win: White has no piece left, the game is over\n"},
    };
    for (const overcase& c : cases) {
        EXPECT_EQ(runvorn(std::string("db ") + c.fen + " --dbpath " + (folder / "set").string(), true).out, c.said)
            << c.fen;
    }
}

// With a 7-piece set the cache has the size asked for, and vorn db reads
// no block before the one its lookup needs.
TEST_F(DbCommand, TheCacheOfASevenPieceSetAndNoPreload) {
    const fs::path set = folder / "set";
    for (const char* name : {"db5", "db6", "db7"}) testing::writetestdatabase(set, name, testing::testdatabase{});
    const testing::programoutput info = runvorn("db --info --cache 64 --dbpath " + set.string(), true);
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("largest database: 7 pieces (maxpieces 7, at most 4 a side)"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("blocks: 37 (at most 400000), 0 preloaded"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("cache: 65536 blocks, 64 MB: holds every block"), std::string::npos) << info.out;
    const testing::programoutput lookup = runvorn("db W:W22:BK29 --cache 64 --dbpath " + set.string(), true);
    EXPECT_EQ(lookup.status, 0);
    EXPECT_NE(lookup.out.find("slice 2945 (0,1,1,0,0,2,w) index 121 block 0"), std::string::npos) << lookup.out;
    EXPECT_EQ(runvorn("db --info --cache 0 --dbpath " + set.string()).status, 2);
    EXPECT_EQ(runvorn("db --info --cache lots --dbpath " + set.string()).status, 2);
}

// With distance files the value says how far the conversion is, and the
// moves are listed by it: the fastest win first, as fast as the position;
// the loser's moves the slowest loss first.
TEST_F(DbCommand, DistancesSayHowFarTheConversionIsAndOrderTheMoves) {
    const fs::path set = folder / "distances";
    ASSERT_EQ(runvorn("dbgen --pieces 3 --threads 2 --no-progress --out " + set.string(), true).status, 0);
    const testing::programoutput won = runvorn("db W:WK10,K15:BK1 --dbpath " + set.string(), true);
    ASSERT_EQ(won.status, 0);
    const std::string first = firstline(won.out);
    ASSERT_EQ(first.rfind("win, converts in ", 0), 0u) << won.out;
    const std::string moves = first.substr(17, first.find(' ', 17) - 17);
    const size_t list = won.out.find("moves by the databases:\n");
    ASSERT_NE(list, std::string::npos) << won.out;
    const std::string fastest = won.out.substr(list + 24, won.out.find('\n', list + 24) - list - 24);
    EXPECT_EQ(fastest.substr(11), "win, converts in " + moves + " moves") << won.out;

    const testing::programoutput lost = runvorn("db B:WK10,K15:BK1 --dbpath " + set.string(), true);
    ASSERT_EQ(firstline(lost.out).rfind("loss, the opponent converts in ", 0), 0u) << lost.out;
    std::vector<int> slowest;
    for (size_t at = lost.out.find(", the opponent converts in ", lost.out.find("moves by")); at != std::string::npos;
         at = lost.out.find(", the opponent converts in ", at + 1)) {
        slowest.push_back(std::stoi(lost.out.substr(at + 27)));
    }
    ASSERT_GE(slowest.size(), 2u) << lost.out;
    EXPECT_TRUE(std::is_sorted(slowest.rbegin(), slowest.rend())) << lost.out;
}

}  // namespace
}  // namespace vorn
