// The log file below the documents folder, the board printout and the
// status line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/log.h"
#include "board/moves.h"
#include "board/notation.h"
#include "search/search.h"
#include "search/statusline.h"

namespace vorn {
namespace {

// Points the documents folder at a private temporary directory, so the log tests write real files
// and compare their whole contents without touching the user's own. The fixture only makes the
// root: a test that wants a log creates the subfolders itself before openlog, and closes the log
// before reading it back. The status line test needs no files. It builds a searchresult from
// counters and a played-out line, passes it through recount, and checks the text written from it.
class Log : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. The name is the same for
        // every test in one process, so the folder is emptied here as well as in TearDown.
        root = std::filesystem::temp_directory_path() / ("vorn_log_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        const char* old = std::getenv("XDG_DOCUMENTS_DIR");
        // Copied at once, because setenv may invalidate the pointer getenv returned. hadold tells
        // an unset variable from one set to an empty string, which TearDown must restore
        // differently.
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
        // The suffix outlives a test: left at "[2]", it would change the file name that
        // KingsPrintInCapitals reads.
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
    // The failed open must not have created the folders either.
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
    // The board prints from bits 28-31 down to bits 0-3, so white's men come first. It ends
    // without a newline; the one before "after" comes from logwrite, which starts its text on a
    // new line. That is why "\nagain" leaves an empty line.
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
    // Bit 28 is the first square of the top row and bit 3 the last of the bottom row, so the
    // output shows both the capitals and the orientation.
    printboard(position{0, 1u << 28, 0, 1u << 3, BLACK}, log);
    closelog(log);
    EXPECT_EQ(read(root / "Quellwright/Vorn/vornlog.txt"),
              "\n\n\n B - - -\n- - - - \n - - - -\n- - - - \n - - - -\n- - - - \n - - - -\n- - - W ");
}

// A record whose line is the first legal move from each position on, n moves.
searchresult recordwithline(const position& root, int n) {
    searchresult r;
    r.root = root;
    position q = root;
    for (int k = 0; k < n; ++k) {
        movelist list;
        // A game that ends early gives a shorter line, so callers that need n moves must check
        // linelength.
        if (legalmoves(q, list) == 0) break;
        r.line[r.linelength++] = list.moves[0];
        makemove(q, list.moves[0]);
    }
    return r;
}

TEST(StatusLine, IsWrittenFromTheRecordAndNeverOverflows) {
    searchinfo counted{};
    counted.nodes = 123456;
    counted.maxply = 14;
    counted.leaves = 100;
    counted.leafplies = 730;
    counted.cutoffs = 10;
    counted.firstcutoffs = 9;
    searchinfo uncut = counted;
    // With both counts zero the cut-off share would be 0/0, the case the search for "nan" below is
    // meant to catch.
    uncut.cutoffs = uncut.firstcutoffs = 0;

    const position start = startposition();
    searchresult opening = recordwithline(start, 0);
    // Picked by its text rather than its index, so the exact line expected below doesn't depend on
    // the generator's order. If 9-13 were not found, the empty move would make that comparison
    // fail.
    opening.line[opening.linelength++] = [&] {
        movelist list;
        const int n = legalmoves(start, list);
        for (int i = 0; i < n; ++i) {
            if (movestring(list.moves[i], start) == "9-13") return list.moves[i];
        }
        return move{};
    }();
    struct linecase {
        const char* name;
        const searchinfo* si;
        searchresult record;
        int plies;
        double seconds;
        int value;
        valuebound bound;
        std::vector<std::string> expected;  // pieces the line holds
        const char* exact;                  // the whole line, when given
    };
    // In the exact line, 7.3 is leafplies over leaves (730/100) and 90.0% is firstcutoffs over
    // cutoffs (9/10). The sign after "value" follows the bound: = for exact, < for below, > for
    // above.
    const linecase cases[] = {
        {"counters", &counted, opening, 9, 0.49, 12, valuebound::exact, {},
         "depth 9/14/7.3  time 0.49s  value=12  nodes 123456  246kN/s  db 0% cut 90.0% pv  9-13 "},
        // No cut-off at all (a root decided before any node): no share to show.
        {"no cut-off", &uncut, recordwithline(start, 0), 1, 0, 1, valuebound::below, {" cut - pv ", "value<1"}, nullptr},
        {"lower bound", &counted, recordwithline(start, 3), 5, 1.5, -40, valuebound::above, {"value>-40", "depth 5/"},
         nullptr},
    };
    for (const linecase& c : cases) {
        SCOPED_TRACE(c.name);
        searchresult r = recount(*c.si, c.record);
        r.plies = c.plies;
        r.seconds = c.seconds;
        r.value = c.value;
        r.bound = c.bound;
        char text[STATUSTEXTSIZE];
        writestatusline(text, r);
        if (c.exact) {
            EXPECT_STREQ(text, c.exact);
        }
        EXPECT_EQ(std::string(text).find("nan"), std::string::npos) << text;
        for (const std::string& piece : c.expected) EXPECT_NE(std::string(text).find(piece), std::string::npos) << text;
    }

    // The largest counters and the longest line stay inside the host's buffer.
    searchinfo huge = counted;
    huge.nodes = UINT32_MAX;
    searchresult longest = recount(huge, recordwithline(start, LINEMOVES));
    longest.value = -2000;
    longest.seconds = 1e6;
    longest.plies = 99;
    // A shorter line would let the size checks pass without reaching the limit.
    ASSERT_EQ(longest.linelength, LINEMOVES);
    char text[STATUSTEXTSIZE];
    writestatusline(text, longest);
    EXPECT_LT(std::string(text).size(), static_cast<size_t>(STATUSTEXTSIZE));
    // Each move takes six characters, padding and trailing space included, as in " 9-13 ".
    EXPECT_EQ(linetext(longest).size(), static_cast<size_t>(6 * LINEMOVES));
    writestatusline(nullptr, longest);  // a null status text is left alone
}

}  // namespace
}  // namespace vorn
