// The learned evaluation: the same value for a position and its
// colour-exchanged mirror, a start position close to even, the shipped
// weights found beside the program, and the evaluation entry giving the
// learned value only while the setting chooses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/learned/weightsfile.h"
#include "randompositions.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The start position is worth at most this much either way to the side to
// move: the two sides' placements are the same.
constexpr int STARTBOUND = 30;

std::vector<position> symmetrypositions() {
    std::vector<position> out = testing::randomgamepositions(4, 91);
    const std::vector<position> placed = testing::randomplacements(300, 17);
    out.insert(out.end(), placed.begin(), placed.end());
    return out;
}

learned::weighttable randomtable(uint32_t seed) {
    std::mt19937 rng(seed);
    learned::weighttable table(learned::WEIGHTCOUNT);
    for (learned::weightpair& w : table) {
        w.opening = static_cast<int16_t>(static_cast<int>(rng() % 801) - 400);
        w.ending = static_cast<int16_t>(static_cast<int>(rng() % 801) - 400);
    }
    return table;
}

// The shipped weights, where the build puts them beside the program.
std::vector<std::string> shippedfolders() {
    return {(fs::path(VORN_CLI_PATH).parent_path() / learned::WEIGHTSFILE).string()};
}

class LearnedEval : public ::testing::Test {
protected:
    void SetUp() override { initevaluation(); }
    void TearDown() override { resetevaluationchoice(); }
};

TEST_F(LearnedEval, MirroredPositionsScoreTheSameWithAnyWeights) {
    const learned::weighttable table = randomtable(5);
    const std::vector<position> positions = symmetrypositions();
    ASSERT_GE(positions.size(), 300u);
    for (const position& p : positions) {
        const position m = mirrored(p);
        const int v = learnedvalue(table.data(), p, countpieces(p));
        EXPECT_EQ(v, learnedvalue(table.data(), m, countpieces(m)));
        EXPECT_EQ(v % 2, 0);
        EXPECT_LE(std::abs(v), LEARNEDLIMIT);
    }
}

// The search's entry sums a table without whole-board weights without
// working them out, and one with them in full: both give the full sum.
TEST_F(LearnedEval, TheSearchsEntryGivesTheFullValueWithOrWithoutWholeBoardWeights) {
    for (const bool wholeboard : {false, true}) {
        learned::weighttable table = randomtable(7);
        if (!wholeboard) {
            for (uint32_t i = learned::WINDOWCOUNT; i < learned::WEIGHTCOUNT; ++i) table[i] = {0, 0};
        }
        const learned::weighttable copy = table;
        installlearnedweights(std::move(table));
        ASSERT_EQ(chooseevaluation(1), 1);
        EXPECT_EQ(evalchoice.wholeboard, wholeboard);
        for (const position& p : symmetrypositions()) {
            ASSERT_EQ(learnedevaluation(p, countpieces(p)), learnedvalue(copy.data(), p, countpieces(p)));
        }
    }
}

TEST_F(LearnedEval, ShippedWeightsLoadAndAreSymmetric) {
    ASSERT_TRUE(loadlearnedweights(shippedfolders(), {}));
    ASSERT_EQ(chooseevaluation(1), 1);
    for (const position& p : symmetrypositions()) {
        const position m = mirrored(p);
        ASSERT_EQ(learnedevaluation(p, countpieces(p)), learnedevaluation(m, countpieces(m)));
    }
    const position start = startposition();
    const int v = learnedevaluation(start, countpieces(start));
    EXPECT_LE(std::abs(v), STARTBOUND) << v;
}

TEST_F(LearnedEval, TheEvaluationGivesTheLearnedValueOnlyWhenChosen) {
    ASSERT_TRUE(loadlearnedweights(shippedfolders(), {}));
    const std::vector<position> positions = testing::randomgamepositions(2, 3);
    std::vector<int> hand;
    for (const position& p : positions) hand.push_back(evaluation(p, countpieces(p), 0, 1, 0));
    ASSERT_EQ(chooseevaluation(1), 1);
    for (const position& p : positions) {
        EXPECT_EQ(evaluation(p, countpieces(p), 0, 1, 0), learnedevaluation(p, countpieces(p)));
    }
    ASSERT_EQ(chooseevaluation(0), 0);
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(evaluation(positions[i], countpieces(positions[i]), 0, 1, 0), hand[i]);
    }
}

// An evaluation named for one call gives that evaluation's value whichever
// one the setting chose, and leaves the choice as it was.
TEST_F(LearnedEval, AnEvaluationNamedForOneCallLeavesTheChoiceAlone) {
    ASSERT_TRUE(loadlearnedweights(shippedfolders(), {}));
    const std::vector<position> positions = testing::randomgamepositions(2, 7);
    std::vector<int> hand, learnedvalues;
    for (const position& p : positions) hand.push_back(evaluation(p, countpieces(p), 0, 1, 0));
    ASSERT_EQ(chooseevaluation(1), 1);
    for (const position& p : positions) learnedvalues.push_back(evaluation(p, countpieces(p), 0, 1, 0));
    for (const int chosen : {1, 0}) {
        ASSERT_EQ(chooseevaluation(chosen), chosen);
        for (size_t i = 0; i < positions.size(); ++i) {
            const position& p = positions[i];
            ASSERT_EQ(evaluationwith(0, p, countpieces(p), 0, 1, 0), hand[i]) << i;
            ASSERT_EQ(evaluationwith(1, p, countpieces(p), 0, 1, 0), learnedvalues[i]) << i;
            ASSERT_EQ(evalchoice.learned, chosen);
        }
    }
    // Without weights the learned evaluation cannot be named either.
    resetevaluationchoice();
    const position& p = positions.front();
    EXPECT_EQ(evaluationwith(1, p, countpieces(p), 0, 1, 0), hand.front());
}

TEST_F(LearnedEval, WithoutWeightsTheSettingKeepsTheHandTunedEvaluation) {
    resetevaluationchoice();
    EXPECT_EQ(chooseevaluation(1), 0);
    EXPECT_EQ(evalchoice.learned, 0);
}

}  // namespace
}  // namespace vorn
