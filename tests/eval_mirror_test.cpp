// Properties of the evaluation over many positions: a position and its
// colour-flipped half-turn score the same term by term, every score is even,
// and a lazy exit returns exactly the rounded score of its stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "eval/tables.h"
#include "eval_testutil.h"

namespace vorn {
namespace {

using evaltest::EvalTest;
using evaltest::pos;
using evaltest::runpositional;

// Mixes positions from random games with randomly placed ones. The fixed first arguments and the
// fixed order of joining keep the list the same from test to test.
std::vector<position> testpositions() {
    std::vector<position> out = evaltest::randomgames(20240601, 60, 120);
    const std::vector<position> placed = evaltest::randomplacements(77, 3000);
    out.insert(out.end(), placed.begin(), placed.end());
    return out;
}

class EvalMirror : public EvalTest {};

TEST_F(EvalMirror, TurnedPositionScoresTheSameTermByTerm) {
    const std::vector<position> positions = testpositions();
    ASSERT_GT(positions.size(), 5000u);
    for (const position& p : positions) {
        // Mirroring also swaps the side to move, so totals and breakdown terms, which are seen
        // from the side to move, must agree without a change of sign.
        const position m = mirrored(p);
        const evaluationbreakdown a = breakdown(p), b = breakdown(m);
        const std::string where = positiontext(p);
        ASSERT_EQ(a.total, b.total) << where;
        ASSERT_EQ(a.terms.material, b.terms.material) << where;
        ASSERT_EQ(a.terms.selftrap, b.terms.selftrap) << where;
        ASSERT_EQ(a.terms.men, b.terms.men) << where;
        ASSERT_EQ(a.terms.backrank, b.terms.backrank) << where;
        ASSERT_EQ(a.terms.cramp, b.terms.cramp) << where;
        ASSERT_EQ(a.terms.hold, b.terms.hold) << where;
        ASSERT_EQ(a.terms.runaway, b.terms.runaway) << where;
        ASSERT_EQ(a.terms.king, b.terms.king) << where;
        ASSERT_EQ(a.terms.kingman, b.terms.kingman) << where;
        ASSERT_EQ(a.terms.compensation, b.terms.compensation) << where;

        const auto pa = runpositional(p), pb = runpositional(m);
        ASSERT_EQ(pa.value, pb.value) << where;
        ASSERT_EQ(pa.drawish, pb.drawish) << where;
        // Free kings are kept by colour, not by side to move, so black's count in p is compared
        // with white's in the turned position.
        ASSERT_EQ(pa.free.nblack, pb.free.nwhite) << where;
        ASSERT_EQ(pa.free.nwhite, pb.free.nblack) << where;
        // The half-turn sends bit i to bit 31-i, hence the reversed mask.
        ASSERT_EQ(reversebits(pa.free.black), pb.free.white) << where;

        // The bounds lie near and far from common scores, so that the lazy exits are compared as
        // well as the full score.
        for (int bound : {-400, -150, -60, 0, 45, 130, 380}) {
            const int ea = evaluation(p, countpieces(p), bound, 1, 0);
            ASSERT_EQ(ea, evaluation(m, countpieces(m), bound, 1, 0)) << where << " bound " << bound;
            ASSERT_EQ(ea % 2, 0) << where << " bound " << bound;
        }
    }
}

// The evaluation of one position at the three stages, and which stage a
// bound stops it at.
struct stages {
    // Unrounded scores seen from the side to move, each stage adding to the one before; the
    // halving and rounding are left to the caller.
    int material, cheap, full;
};

// Rebuilds the three stages from the tables and terms, apart from evaluation(), so that the tests
// have something to compare it with.
stages stagesof(const position& p) {
    const piececount c = countpieces(p);
    const int sign = p.color == BLACK ? 1 : -1;
    stages s{};
    s.material = sign * evaltables.materialtable[materialindex(c)];
    freekings f;
    // selftrap already answers for the side to move and takes no sign, while the back rank tables
    // count for black and need one. Black's three back rows are the low 12 bits, white's the high
    // 12, shifted down to index the table.
    s.cheap = s.material + selftrap(p, c, f) +
              sign * (evaltables.backrankblack[p.blackmen & 0xfff] - evaltables.backrankwhite[p.whitemen >> 20]);
    const auto r = runpositional(p);
    s.full = s.cheap + r.value;
    // Halving comes before the final rounding and cuts toward zero, so the order matters: 2 * ((e
    // / 2) / 4) can differ from 2 * (e / 4).
    if (r.drawish) s.full /= 2;
    return s;
}

TEST_F(EvalMirror, LazyWindowsAtTheirEdges) {
    // Black a man up (material 183, cheap stage 178): the first stage goes on
    // for bounds -110..291, the second for -12..189.
    struct row {
        int color, bound, stage;  // 1 material, 2 cheap, 3 full
    };
    // The edges come from halved scores: 183 / 2 = 91, and 91 - 201 = -110 while 91 + 200 = 291;
    // 178 / 2 = 89 gives -12 and 189 in the same way. For white, -91 gives -292 and 109. Each edge
    // is tested on both of its sides.
    const row rows[] = {
        {BLACK, -111, 1}, {BLACK, -110, 2}, {BLACK, -13, 2}, {BLACK, -12, 3}, {BLACK, 0, 3},
        {BLACK, 189, 3},  {BLACK, 190, 2},  {BLACK, 291, 2}, {BLACK, 292, 1},
        // White to move, the same men: material -183, cheap -178; the
        // windows are -292..109 and -190..11.
        {WHITE, -293, 1}, {WHITE, -292, 2}, {WHITE, -191, 2}, {WHITE, -190, 3},
        {WHITE, 11, 3},   {WHITE, 12, 2},   {WHITE, 109, 2},  {WHITE, 110, 1},
    };
    for (const row& r : rows) {
        position p = pos("B:W22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
        p.color = r.color;
        const stages s = stagesof(p);
        ASSERT_EQ(s.material, r.color == BLACK ? 183 : -183);
        ASSERT_EQ(s.cheap, r.color == BLACK ? 178 : -178);
        // If the rounded full and cheap scores were equal, a wrong stage would go unseen. Material
        // and cheap differ already: 183 rounds to 90 and 178 to 88.
        ASSERT_NE(2 * (s.full / 4), 2 * (s.cheap / 4));
        const int e = r.stage == 1 ? s.material : r.stage == 2 ? s.cheap : s.full;
        EXPECT_EQ(evaluation(p, countpieces(p), r.bound, 1, 0), 2 * (e / 4)) << r.color << " bound " << r.bound;
    }
}

TEST_F(EvalMirror, LazyExitReturnsTheRoundedStageScore) {
    for (const position& p : testpositions()) {
        const stages s = stagesof(p);
        for (int bound : {-500, -120, -30, 0, 70, 200, 520}) {
            int e = s.full;
            // The window is one wider below than above, so a bound of exactly half the material
            // minus 201 or plus 200 still goes on. The cheap stage is asked only when material did
            // not stop the evaluation.
            if (s.material / 2 > bound + 201 || s.material / 2 < bound - 200) {
                e = s.material;
            } else if (s.cheap / 2 > bound + 101 || s.cheap / 2 < bound - 100) {
                e = s.cheap;
            }
            ASSERT_EQ(evaluation(p, countpieces(p), bound, 1, 0), 2 * (e / 4)) << positiontext(p) << " " << bound;
        }
    }
}

// A bound of 5000 stops at material as long as half the material is below 4800, and -5000 as long
// as it is above -4799.
TEST_F(EvalMirror, FarBoundGivesMaterialOnly) {
    for (const position& p : testpositions()) {
        const stages s = stagesof(p);
        ASSERT_EQ(evaluation(p, countpieces(p), 5000, 0, 0), 2 * (s.material / 4));
        ASSERT_EQ(evaluation(p, countpieces(p), -5000, 0, 0), 2 * (s.material / 4));
    }
}

}  // namespace
}  // namespace vorn
