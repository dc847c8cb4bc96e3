// The trainer: from results drawn by known weights it learns values close to
// theirs (within 30% of their size on average) on positions it never saw,
// with a held-out loss near theirs, and the same data and seed give the
// same table.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "eval/learned/learnedeval.h"
#include "eval/learned/train/trainer.h"
#include "randompositions.h"

namespace vorn {
namespace {

constexpr double SCALE = 100;

// Known weights: men and kings of either side and the tempo.
learned::weighttable knowntable() {
    learned::weighttable t(learned::WEIGHTCOUNT, learned::weightpair{0, 0});
    for (int k = 0; k < learned::MAXCOUNT; ++k) {
        const auto units = [](int v) { return static_cast<int16_t>(v * learned::WEIGHTUNITS); };
        t[learned::OWNMENBASE + k] = {units(20 * k), units(30 * k)};
        t[learned::OTHERMENBASE + k] = {units(-20 * k), units(-30 * k)};
        t[learned::OWNKINGSBASE + k] = {units(35 * k), units(45 * k)};
        t[learned::OTHERKINGSBASE + k] = {units(-35 * k), units(-45 * k)};
    }
    t[learned::TEMPOINDEX] = {20 * learned::WEIGHTUNITS, 0};
    return t;
}

std::vector<learned::trainingrecord> drawnresults(const std::vector<position>& positions,
                                                  const learned::weighttable& table, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<learned::trainingrecord> out;
    for (const position& p : positions) {
        const int v = learnedvalue(table.data(), p, countpieces(p));
        const double win = 1 / (1 + std::exp(-v / SCALE));
        out.push_back({p, static_cast<int8_t>(uniform(rng) < win ? 1 : -1), 0});
    }
    return out;
}

learned::trainsettings settings() {
    learned::trainsettings s;
    s.scale = SCALE;
    s.epochs = 10;
    s.rate = 2.0;
    s.ratedecay = 0.7;
    s.seed = 11;
    return s;
}

TEST(LearnedTrainer, RecoversKnownWeights) {
    const learned::weighttable known = knowntable();
    const std::vector<learned::trainingrecord> data =
        drawnresults(testing::randomplacements(60000, 23), known, 29);
    learned::trainreport report;
    const learned::weighttable trained = learned::train(data, settings(), report);
    ASSERT_EQ(trained.size(), learned::WEIGHTCOUNT);
    EXPECT_EQ(report.scale, SCALE);
    // A tenth is held out, in whole runs of positions, so within a run's length of it.
    EXPECT_EQ(report.trained + report.heldout, data.size());
    EXPECT_NEAR(static_cast<double>(report.heldout), static_cast<double>(data.size()) / 10, 256.0);
    ASSERT_EQ(report.epochs.size(), 10u);
    EXPECT_LT(report.epochs.back().heldloss, report.epochs.front().heldloss + 0.01);

    // Positions it never saw: their values come from what it learned.
    double error = 0, spread = 0;
    const std::vector<position> fresh = testing::randomplacements(3000, 99);
    for (const position& p : fresh) {
        const int want = learnedvalue(known.data(), p, countpieces(p));
        const int got = learnedvalue(trained.data(), p, countpieces(p));
        error += std::abs(want - got);
        spread += std::abs(want);
    }
    const double n = static_cast<double>(fresh.size());
    EXPECT_LT(error, 0.3 * spread) << "mean error " << error / n << ", mean value " << spread / n;
    // Its held-out loss comes near the loss of the known weights themselves.
    double knownloss = 0;
    for (const learned::trainingrecord& r : data) {
        knownloss += learned::resultloss(learnedvalue(known.data(), r.p, countpieces(r.p)), r.result, SCALE);
    }
    knownloss /= static_cast<double>(data.size());
    EXPECT_LT(report.epochs.back().heldloss, knownloss + 0.02);
}

TEST(LearnedTrainer, TheSameSeedGivesTheSameTable) {
    const std::vector<learned::trainingrecord> data =
        drawnresults(testing::randomgamepositions(20, 5), knowntable(), 31);
    learned::trainsettings s = settings();
    s.epochs = 2;
    learned::trainreport a, b;
    const learned::weighttable first = learned::train(data, s, a);
    const learned::weighttable second = learned::train(data, s, b);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].opening, second[i].opening) << i;
        ASSERT_EQ(first[i].ending, second[i].ending) << i;
    }
    EXPECT_EQ(a.epochs.back().heldloss, b.epochs.back().heldloss);
}

// The mean distance of trained values from known ones on fresh positions,
// as a share of the known values' mean size.
double errorshare(const learned::weighttable& trained, const learned::weighttable& known) {
    double error = 0, spread = 0;
    for (const position& p : testing::randomplacements(3000, 99)) {
        const int want = learnedvalue(known.data(), p, countpieces(p));
        error += std::abs(want - learnedvalue(trained.data(), p, countpieces(p)));
        spread += std::abs(want);
    }
    return error / spread;
}

// Batches step each weight once by the sum of its positions' gradients;
// they learn the known weights as the single steps do, on any number of
// threads.
TEST(LearnedTrainer, BatchesRecoverKnownWeights) {
    const learned::weighttable known = knowntable();
    const std::vector<learned::trainingrecord> data =
        drawnresults(testing::randomplacements(60000, 23), known, 29);
    struct batchcase {
        int batch, threads;
        double rate;
    };
    for (const batchcase c : {batchcase{16, 1, 2.0}, batchcase{64, 4, 4.0}}) {
        learned::trainsettings s = settings();
        // The known weights lie in the windows' layout alone: the
        // whole-board tables, held at their start, stay zero.
        s.groups.fill(false);
        s.batch = c.batch;
        s.threads = c.threads;
        s.rate = c.rate;
        learned::trainreport report;
        const learned::weighttable trained = learned::train(data, s, report);
        EXPECT_LT(errorshare(trained, known), 0.3) << "batch " << c.batch;
        EXPECT_LT(report.epochs.back().heldloss, report.epochs.front().heldloss + 0.01) << "batch " << c.batch;
    }
}

TEST(LearnedTrainer, TheTableDoesNotDependOnTheThreads) {
    const std::vector<learned::trainingrecord> data =
        drawnresults(testing::randomgamepositions(20, 5), knowntable(), 31);
    learned::trainsettings s = settings();
    s.epochs = 2;
    s.batch = 32;
    std::vector<learned::weighttable> tables;
    for (const int threads : {1, 3, 8}) {
        s.threads = threads;
        learned::trainreport report;
        tables.push_back(learned::train(data, s, report));
    }
    for (size_t t = 1; t < tables.size(); ++t) {
        for (size_t i = 0; i < tables[0].size(); ++i) {
            ASSERT_EQ(tables[0][i].opening, tables[t][i].opening) << i;
            ASSERT_EQ(tables[0][i].ending, tables[t][i].ending) << i;
        }
    }
}

// Deep labels that carry the known values teach them from fewer positions
// than the results alone; positions without a label keep their result.
TEST(LearnedTrainer, LabelsTeachTheirValues) {
    const learned::weighttable known = knowntable();
    std::vector<learned::trainingrecord> data = drawnresults(testing::randomplacements(12000, 41), known, 43);
    for (size_t k = 0; k < data.size(); k += 2) {
        data[k].label = static_cast<int16_t>(learnedvalue(known.data(), data[k].p, countpieces(data[k].p)));
    }
    EXPECT_EQ(learned::blendedtarget(data[1], SCALE, 0.7), 0.5 * (data[1].result + 1));
    learned::trainsettings s = settings();
    learned::trainreport resultsonly, labelled;
    const double alone = errorshare(learned::train(data, s, resultsonly), known);
    s.labelshare = 1;
    const double blended = errorshare(learned::train(data, s, labelled), known);
    EXPECT_LT(blended, 0.8 * alone) << "results alone " << alone;
}

// Learning from a table begins at its values: no epoch on positions it
// values exactly moves it far.
TEST(LearnedTrainer, StartsFromTheGivenWeights) {
    const learned::weighttable known = knowntable();
    std::vector<learned::trainingrecord> data = drawnresults(testing::randomplacements(6000, 47), known, 53);
    for (learned::trainingrecord& r : data) {
        r.label = static_cast<int16_t>(learnedvalue(known.data(), r.p, countpieces(r.p)));
    }
    learned::trainsettings s = settings();
    s.epochs = 1;
    s.rate = 0.2;
    s.labelshare = 1;
    learned::trainreport fromzero, fromknown;
    const double cold = errorshare(learned::train(data, s, fromzero), known);
    s.start = known;
    const double warm = errorshare(learned::train(data, s, fromknown), known);
    EXPECT_LT(warm, 0.1);
    EXPECT_LT(warm, cold);
}

// Known weights in the whole-board tables too: the advance and the race.
learned::weighttable knownwholeboard() {
    learned::weighttable t = knowntable();
    const auto units = [](int v) { return static_cast<int16_t>(v * learned::WEIGHTUNITS); };
    for (int a = -learned::ADVANCELIMIT; a <= learned::ADVANCELIMIT; ++a)
        t[learned::ADVANCEBASE + static_cast<uint32_t>(a + learned::ADVANCELIMIT)] = {units(3 * a), units(5 * a)};
    const auto racevalue = [](int rows) { return rows == 0 ? 0 : 20 * (8 - rows); };
    for (int own = 0; own < learned::RACEROWS; ++own) {
        for (int other = 0; other < learned::RACEROWS; ++other) {
            const int v = racevalue(own) - racevalue(other);
            t[learned::RACEBASE + static_cast<uint32_t>(own * learned::RACEROWS + other)] = {units(v), units(2 * v)};
        }
    }
    return t;
}

// The whole-board tables learn what they carry; a group told not to learn
// keeps its start (zeros here), and the values then miss what it held.
TEST(LearnedTrainer, TheWholeBoardTablesLearnOnlyWhenAsked) {
    const learned::weighttable known = knownwholeboard();
    std::vector<learned::trainingrecord> data = drawnresults(testing::randomplacements(30000, 61), known, 67);
    for (learned::trainingrecord& r : data) {
        r.label = static_cast<int16_t>(learnedvalue(known.data(), r.p, countpieces(r.p)));
    }
    learned::trainsettings s = settings();
    s.labelshare = 1;
    learned::trainreport all, none;
    const double learnt = errorshare(learned::train(data, s, all), known);
    s.groups.fill(false);
    const learned::weighttable held = learned::train(data, s, none);
    for (uint32_t i = learned::GROUPFIRST[0]; i < learned::WEIGHTCOUNT; ++i) {
        ASSERT_EQ(held[i].opening, 0) << i;
        ASSERT_EQ(held[i].ending, 0) << i;
    }
    const double missed = errorshare(held, known);
    EXPECT_LT(learnt, 0.3);
    EXPECT_LT(learnt, 0.8 * missed) << "held " << missed;
}

}  // namespace
}  // namespace vorn
