// The status record of a search: what the analysis, the book generator and
// getmove leave in it agrees with the status line written from it, and the
// depth the command line asks for is the depth searched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "hostenv.h"
#include "interface/analyze.h"
#include "interface/analyzelines.h"
#include "interface/getmove.h"
#include "interface/hostboard.h"
#include "interface/init.h"
#include "interface/state.h"
#include "search/score.h"
#include "search/searchstate.h"
#include "search/statusline.h"

namespace vorn {
namespace {

class SearchRecord : public ::testing::Test {
protected:
    void SetUp() override {
        hooks = connectedhooks();
        interfaceglobals.tableentries = TABLEENTRIESPERMB;
    }
    void TearDown() override {
        freesearch();
        resetsearch();
    }
    testing::hostenvironment env;
};

position positionof(const char* text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << error;
    return p;
}

// Every move of the record's line is legal where it is played.
bool legalline(const searchresult& r) {
    position q = r.root;
    for (int k = 0; k < r.linelength; ++k) {
        movelist list;
        const int n = legalmoves(q, list);
        bool found = false;
        for (int i = 0; i < n; ++i) found = found || list.moves[i] == r.line[k];
        if (!found) return false;
        makemove(q, r.line[k]);
    }
    return true;
}

TEST_F(SearchRecord, AnAnalysisLeavesTheRecordOfItsStatusLine) {
    struct depthcase {
        const char* position;
        int asked;
        bool fixed;
        int searched;  // the depth of the record
    };
    const depthcase cases[] = {
        {"B:W21-32:B1-12", 1, true, 1},
        {"B:W21-32:B1-12", 2, true, 2},
        {"B:W21-32:B1-12", 6, true, 6},
        {"B:W21-32:B1-12", 7, true, 7},
        // A host's analysis deepens over odd depths, 3 at least.
        {"B:W21-32:B1-12", 1, false, 3},
        {"B:W21-32:B1-12", 6, false, 7},
        {"W:W19,23,24,27,28,30:B5,7,10,11,14,16", 4, true, 4},
        {"B:W17,21,26,K3:B6,10,14,K27", 5, false, 5},
    };
    for (const depthcase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " depth " + std::to_string(c.asked) + (c.fixed ? " fixed" : ""));
        analysisrequest request;
        request.limits = searchlimits{.goal = searchgoal::depth, .plies = c.asked, .fixed = c.fixed};
        const analysisreport report = analyseposition(positionof(c.position), request);
        ASSERT_TRUE(report.searched) << report.status;
        EXPECT_FALSE(report.interrupted);
        EXPECT_EQ(report.result.plies, c.searched);
        EXPECT_EQ(report.result.value, report.value);
        EXPECT_EQ(report.result.bound, valuebound::exact);
        EXPECT_GT(report.result.nodes, 0u);
        EXPECT_GT(report.result.linelength, 0);
        EXPECT_TRUE(legalline(report.result));
        char line[STATUSTEXTSIZE];
        writestatusline(line, report.result);
        EXPECT_EQ(report.status, line);
        EXPECT_EQ(report.status.rfind("depth " + std::to_string(c.searched) + "/", 0), 0u) << report.status;
    }
}

// A flag raised before the search ends it at once: nothing counts, the
// value is 0, and the report says it was interrupted.
TEST_F(SearchRecord, AnInterruptedAnalysisKeepsTheLastIterationThatCounts) {
    int32_t raised = 1;
    analysisrequest request;
    request.limits = searchlimits{.goal = searchgoal::solve};
    request.playnow = &raised;
    const analysisreport report = analyseposition(startposition(), request);
    EXPECT_TRUE(report.searched);
    EXPECT_TRUE(report.interrupted);
    EXPECT_EQ(report.value, 0);
    EXPECT_EQ(report.result.value, 0);
}

// The best lines carry each successor's record: its line is the text the
// status line shows and the moves listed one by one.
TEST_F(SearchRecord, TheBestLinesCarryTheSuccessorsRecords) {
    const position p = startposition();
    analysisrequest request;
    request.limits = searchlimits{.goal = searchgoal::depth, .plies = 4, .fixed = true};
    bool interrupted = true;
    const std::vector<analysedmove> found = analysemoves(p, request, interrupted);
    EXPECT_FALSE(interrupted);
    movelist list;
    ASSERT_EQ(found.size(), static_cast<size_t>(legalmoves(p, list)));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(found[i].move);
        if (i > 0) {
            EXPECT_GE(found[i - 1].value, found[i].value);
        }
        EXPECT_EQ(found[i].result.plies, 3);
        EXPECT_EQ(found[i].value, valueofmove(found[i].result.value));
        EXPECT_EQ(found[i].line, linetext(found[i].result));
        EXPECT_NE(found[i].status.find(" pv " + found[i].line), std::string::npos) << found[i].status;
        std::string joined;
        for (const std::string& m : found[i].moves) joined += (m.size() < 5 ? std::string(5 - m.size(), ' ') : "") + m + " ";
        EXPECT_EQ(joined.size(), found[i].line.size());
        ASSERT_FALSE(found[i].moves.empty());
        EXPECT_NE(found[i].line.find(found[i].moves.front()), std::string::npos);
    }
}

// The record a getmove leaves is the one its value line is read from; a
// refused call leaves none. The position is beyond the opening book.
TEST_F(SearchRecord, GetmoveLeavesTheRecordOfTheMovePlayed) {
    searchresult found;
    hostboard board{};
    positiontoboard(positionof("W:W19,23,24,27,28,30:B5,7,10,11,14,16"), board);
    char status[STATUSTEXTSIZE] = "";
    int32_t flag = 0;
    getmovebody(board, WHITE, 0.05, status, &flag, 1);
    ASSERT_TRUE(lastmoveresult(found));
    EXPECT_GT(found.plies, 0);
    EXPECT_TRUE(legalline(found));
    EXPECT_NE(std::string(status).find("value=" + std::to_string(found.value)), std::string::npos) << status;

    getmovebody(board, 7, 0.05, status, &flag, 1);  // no such side: refused
    EXPECT_FALSE(lastmoveresult(found));
}

}  // namespace
}  // namespace vorn
