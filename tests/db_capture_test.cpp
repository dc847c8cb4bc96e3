// Positions whose side to move has a capture are never probed, so the
// databases hold no real value for them: the evaluation does not probe them,
// and the breakdown reports them unknown with the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/databases.h"
#include "db/lookup.h"
#include "dbtestfiles.h"
#include "eval_testutil.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using evaltest::pos;

void nolog(const char*) {}

// A set whose one slice of black man and king against a white king, white
// to move, stores a loss for every position, also for those where white
// must capture.
class CaptureProbe : public evaltest::EvalTest {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-dbcapture-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const position p = pos(CAPTURE);
        const canonicalposition c = canonicalise(p, countpieces(p));
        testing::writetestdatabase(folder, "db2", testing::buildtestdatabase({}));
        testing::writetestdatabase(folder, "db3", testing::buildtestdatabase({{c.key, nullptr, 2}}));
        char progress[256] = "";
        ASSERT_EQ(dbinit(1536, folder.string(), progress, sizeof progress, nolog, nullptr), 4);
    }
    void TearDown() override {
        dbfree();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // White's only move is 23x14, to one king each: a draw.
    static constexpr const char* CAPTURE = "W:WK23:B18,K1";
    static constexpr const char* QUIET = "W:WK32:B18,K1";
    fs::path folder;
};

TEST_F(CaptureProbe, TheEvaluationProbesOnlyWithoutACapture) {
    const position capture = pos(CAPTURE), quiet = pos(QUIET);
    ASSERT_TRUE(hascapture(capture));
    ASSERT_FALSE(hascapture(quiet));
    // The slice answers a loss for both.
    ASSERT_EQ(dblookup(capture, 0, countpieces(capture)), DB_LOSS);
    ASSERT_EQ(dblookup(quiet, 0, countpieces(quiet)), DB_LOSS);

    const piececount c = countpieces(capture);
    EXPECT_EQ(evaluation(capture, c, 0, 0, 4), evaluation(capture, c, 0, 1, 4));
    position q = quiet;
    q.color ^= 3;
    EXPECT_EQ(evaluation(quiet, c, 0, 0, 4), -dbwinvalue(q, c));
}

TEST_F(CaptureProbe, TheBreakdownReportsUnknownWithTheReason) {
    const evaluationbreakdown b = breakdown(pos(CAPTURE));
    EXPECT_EQ(b.database, DB_UNKNOWN);
    EXPECT_TRUE(b.notstored);
    char text[1024];
    evaluationtext(pos(CAPTURE), text, sizeof text);
    EXPECT_NE(std::string(text).find("\nDatabase:\t0 (a capture to make: not stored)"), std::string::npos) << text;

    EXPECT_EQ(breakdown(pos(QUIET)).database, DB_LOSS);
    evaluationtext(pos(QUIET), text, sizeof text);
    EXPECT_TRUE(std::string(text).ends_with("\nDatabase:\t2")) << text;
    // Beyond the databases no reason is given.
    dbfree();
    EXPECT_FALSE(breakdown(pos(CAPTURE)).notstored);
}

}  // namespace
}  // namespace vorn
