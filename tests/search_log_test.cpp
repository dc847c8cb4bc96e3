// The log file below the documents folder, the board printout and the
// status line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/log.h"
#include "search/search.h"

namespace vorn {
namespace {

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("vorn_log_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        const char* old = std::getenv("XDG_DOCUMENTS_DIR");
        if (old) saved = old;
        hadold = old != nullptr;
        setenv("XDG_DOCUMENTS_DIR", root.c_str(), 1);
        forgetlogpath();
    }
    void TearDown() override {
        if (hadold) {
            setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
        } else {
            unsetenv("XDG_DOCUMENTS_DIR");
        }
        forgetlogpath();
        setloginstancesuffix("");
        std::filesystem::remove_all(root);
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path root;
    std::string saved;
    bool hadold = false;
};

TEST_F(Log, MissingFoldersMeanNoLog) {
    EXPECT_EQ(openlog(false), nullptr);
    EXPECT_EQ(logwrite(nullptr, "x"), 0);
    printboard(startposition(), nullptr);  // does nothing
    EXPECT_FALSE(std::filesystem::exists(root / "Quellwright"));
}

TEST_F(Log, LinesAndBoardGoToTheInstanceFile) {
    std::filesystem::create_directories(root / "Quellwright" / "Vorn");
    setloginstancesuffix("[2]");
    EXPECT_EQ(logpath(), (root / "Quellwright/Vorn/vornlog[2].txt").string());
    std::FILE* log = openlog(true);
    ASSERT_NE(log, nullptr);
    printboard(startposition(), log);
    EXPECT_EQ(logwrite(log, "after"), 1);
    closelog(log);
    log = openlog(false);  // appends
    logwrite(log, "\nagain");
    closelog(log);
    EXPECT_EQ(read(root / "Quellwright/Vorn/vornlog[2].txt"),
              "\n\n\n w w w w\nw w w w \n w w w w\n- - - - \n - - - -\nb b b b \n b b b b\nb b b b \n"
              "after\n\nagain");
    log = openlog(true);  // from scratch
    closelog(log);
    EXPECT_EQ(read(root / "Quellwright/Vorn/vornlog[2].txt"), "");
}

TEST_F(Log, KingsPrintInCapitals) {
    std::filesystem::create_directories(root / "Quellwright" / "Vorn");
    std::FILE* log = openlog(true);
    ASSERT_NE(log, nullptr);
    printboard(position{0, 1u << 28, 0, 1u << 3, BLACK}, log);
    closelog(log);
    EXPECT_EQ(read(root / "Quellwright/Vorn/vornlog.txt"),
              "\n\n\n B - - -\n- - - - \n - - - -\n- - - - \n - - - -\n- - - - \n - - - -\n- - - W ");
}

TEST(InfoLine, FormatsTheCountersAndNeverOverflows) {
    searchinfo si{};
    si.nodes = 123456;
    si.maxply = 14;
    si.leaves = 100;
    si.leafplies = 730;
    si.cutoffs = 10;
    si.firstcutoffs = 9;
    char text[STATUSTEXTSIZE];
    infoline(text, 37, 0.49, "value=12", "pv  9-13 ", si);
    EXPECT_STREQ(text, "depth 9/14/7.3  time 0.49s  value=12  nodes 123456  246kN/s  db 0% cut 90.0% pv  9-13 ");
    si.cutoffs = si.firstcutoffs = 0;
    infoline(text, 4, 0, "value<1", "pv ", si);
    // No cut-off at all (a root decided before any node): no share to show.
    EXPECT_EQ(std::string(text).find("nan"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find(" cut - pv "), std::string::npos) << text;
    const std::string huge(5000, 'p');
    infoline(text, 4, 0, "value<1", huge.c_str(), si);
    EXPECT_EQ(std::string(text).size(), static_cast<size_t>(STATUSTEXTSIZE - 1));
}

}  // namespace
}  // namespace vorn
