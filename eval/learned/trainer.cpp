// Sparse logistic regression by Adam over the active weights.
#include "eval/learned/trainer.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "eval/learned/learnedeval.h"

namespace vorn::learned {
namespace {

// Fits an opening and an ending weight per feature to game results by logistic regression, one
// position at a time. The records become samples of active features, split in shuffled blocks into
// a training and a held-out part, and weights seen too rarely in training are barred from
// learning. Each epoch reshuffles the training samples, steps the shared learningstate through
// every one, then rounds the weights into a table and measures the held-out loss on that table.
// The state must be initialised and its trainable weights marked before the first step.
constexpr double BETA1 = 0.9, BETA2 = 0.999, EPSILON = 1e-8;

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
// Maps a result of -1, 0 or 1 to a winning probability of 0, 0.5 or 1.
double target(int result) { return 0.5 * (result + 1); }

// The weights as they learn: opening and ending values in search units, and
// Adam's moments of each.
struct learningstate {
    std::vector<double> weight, first, second;  // 2 * WEIGHTCOUNT: opening at 2i, ending at 2i + 1
    std::vector<uint32_t> steps;                // Adam's steps of weight i, for its bias correction
    // All zero after init, so nothing learns until marktrainable has run.
    std::vector<uint8_t> trainable;             // weight i is active often enough to learn
    void init() {
        weight.assign(2 * size_t{WEIGHTCOUNT}, 0.0);
        first.assign(weight.size(), 0.0);
        second.assign(weight.size(), 0.0);
        steps.assign(WEIGHTCOUNT, 0);
        trainable.assign(WEIGHTCOUNT, 0);
    }
};

// The features are extracted once here, so the epochs need not derive them from the position
// again.
struct sample {
    activeset active;
    int result;
};

sample makesample(const trainingrecord& r) {
    sample s;
    activefeatures(r.p, countpieces(r.p), s.active);
    s.result = r.result;
    return s;
}

double sharefor(const activeset& a) { return static_cast<double>(openingshare(a.pieces)) / PHASEPIECES; }

// Blends both weights of each active feature by the phase: with a = 0.75, an opening weight of 8
// and an ending weight of 4 add 7.
double value(const learningstate& st, const sample& s) {
    const double a = sharefor(s.active);
    double v = 0;
    for (const uint32_t i : s.active.index) v += st.weight[2 * i] * a + st.weight[2 * i + 1] * (1 - a);
    return v;
}

// On a weight's first step the moments are 0.1g and 0.001g², and the correction is about 0.316, so
// the weight moves by about rate whatever the gradient's size.
void adamstep(learningstate& st, size_t k, double gradient, double rate, double correction) {
    st.first[k] = BETA1 * st.first[k] + (1 - BETA1) * gradient;
    st.second[k] = BETA2 * st.second[k] + (1 - BETA2) * gradient * gradient;
    st.weight[k] -= rate * correction * st.first[k] / (std::sqrt(st.second[k]) + EPSILON);
}

// One position: the loss before the step, then Adam on its active weights.
double learn(learningstate& st, const sample& s, double scale, double rate, double l2) {
    const double v = value(st, s);
    // The derivative of the cross-entropy by v. A won position valued 0 gives -0.5 / scale, which
    // pushes its weights up.
    const double g = (sigmoid(v / scale) - target(s.result)) / scale;
    const double a = sharefor(s.active);
    for (const uint32_t i : s.active.index) {
        if (!st.trainable[i]) continue;
        // Counted per weight, as moments change only when the weight is active. Incremented before
        // use: at t = 0 the correction would divide by zero.
        const double t = ++st.steps[i];
        const double correction = std::sqrt(1 - std::pow(BETA2, t)) / (1 - std::pow(BETA1, t));
        // The opening weight entered v multiplied by a and the ending weight by 1 - a, so each
        // takes that share of the gradient.
        adamstep(st, 2 * i, g * a + l2 * st.weight[2 * i], rate, correction);
        adamstep(st, 2 * i + 1, g * (1 - a) + l2 * st.weight[2 * i + 1], rate, correction);
    }
    return resultloss(v, s.result, scale);
}

// Clamped while still a double, because converting an out-of-range value to int16_t is undefined:
// 40000 units become 32767.
int16_t rounded(double w) {
    const double units = std::round(w * WEIGHTUNITS);
    return static_cast<int16_t>(std::clamp(units, -32767.0, 32767.0));
}

weighttable roundedtable(const learningstate& st) {
    weighttable table(WEIGHTCOUNT);
    for (size_t i = 0; i < WEIGHTCOUNT; ++i) table[i] = weightpair{rounded(st.weight[2 * i]), rounded(st.weight[2 * i + 1])};
    return table;
}

// The held-out tenth: every tenth block of the shuffled blocks. A game's
// positions lie together in the files and share its result, so whole runs
// of them are held out: a position held out beside its game's others would
// be judged on what the weights learned by heart from that game.
constexpr size_t HELDBLOCK = 256;

void splitrecords(const std::vector<trainingrecord>& records, uint64_t seed, std::vector<sample>& training,
                  std::vector<sample>& held, std::vector<trainingrecord>& heldrecords) {
    // Rounded up so that a short last block counts: 600 records make 3 blocks, the last of 88.
    std::vector<size_t> blocks((records.size() + HELDBLOCK - 1) / HELDBLOCK);
    for (size_t b = 0; b < blocks.size(); ++b) blocks[b] = b;
    std::mt19937_64 rng(seed);
    // Shuffled by hand because std::shuffle may order differently between standard libraries,
    // while mt19937_64 gives the same numbers everywhere.
    for (size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[rng() % i]);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const size_t first = blocks[k] * HELDBLOCK, last = std::min(records.size(), first + HELDBLOCK);
        for (size_t i = first; i < last; ++i) {
            // Takes blocks 9, 19 and so on of the shuffled order. With fewer than ten blocks (up
            // to 2304 records) nothing is held out.
            if (k % 10 == 9) {
                // held and heldrecords grow together: heldloss relies on equal indices meaning the
                // same position.
                held.push_back(makesample(records[i]));
                heldrecords.push_back(records[i]);
            } else {
                training.push_back(makesample(records[i]));
            }
        }
    }
}

// The weights active in at least mincount training positions.
void marktrainable(learningstate& st, const std::vector<sample>& training, int mincount) {
    std::vector<uint32_t> count(WEIGHTCOUNT, 0);
    for (const sample& s : training) {
        for (const uint32_t i : s.active.index) ++count[i];
    }
    for (size_t i = 0; i < WEIGHTCOUNT; ++i) st.trainable[i] = count[i] >= static_cast<uint32_t>(mincount) ? 1 : 0;
}

// Values the positions with the rounded table through learnedvalue, so the loss includes what
// rounding costs. A return of 0 for an empty part means nothing was measured.
double heldloss(const weighttable& table, const std::vector<sample>& held, const std::vector<trainingrecord>& records,
                double scale) {
    if (held.empty()) return 0;
    double sum = 0;
    for (size_t k = 0; k < held.size(); ++k) {
        sum += resultloss(learnedvalue(table.data(), records[k].p, countpieces(records[k].p)), held[k].result, scale);
    }
    return sum / static_cast<double>(held.size());
}

double handloss(const std::vector<trainingrecord>& records, double scale) {
    if (records.empty()) return 0;
    double sum = 0;
    for (const trainingrecord& r : records) sum += resultloss(r.handvalue, r.result, scale);
    return sum / static_cast<double>(records.size());
}

}  // namespace

double resultloss(double v, int result, double scale) {
    const double y = target(result);
    // Keeps both logarithms finite; a single position's loss cannot exceed about 27.6.
    const double p = std::clamp(sigmoid(v / scale), 1e-12, 1 - 1e-12);
    return -(y * std::log(p) + (1 - y) * std::log(1 - p));
}

double fittedscale(const std::vector<trainingrecord>& records) {
    // Golden-section search of the loss over the scale, in the log.
    double lo = std::log(10.0), hi = std::log(5000.0);
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    // Each round keeps 0.618 of the interval, so 40 rounds pin the scale down far below any useful
    // precision. This assumes a single minimum between 10 and 5000; with no records neither side
    // is ever better and the result ends near 5000.
    for (int k = 0; k < 40; ++k) {
        const double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        if (handloss(records, std::exp(a)) < handloss(records, std::exp(b))) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return std::exp((lo + hi) / 2);
}

weighttable train(const std::vector<trainingrecord>& records, const trainsettings& settings, trainreport& report,
                  const std::function<void(const epochreport&)>& onepoch, const std::function<void(uint64_t)>& step) {
    std::vector<sample> training, held;
    std::vector<trainingrecord> heldrecords;
    splitrecords(records, settings.seed, training, held, heldrecords);
    report = trainreport{};
    report.trained = training.size();
    report.heldout = held.size();
    report.scale = settings.scale > 0 ? settings.scale : fittedscale(records);
    report.handloss = handloss(heldrecords, report.scale);

    learningstate st;
    st.init();
    marktrainable(st, training, settings.mincount);
    // Seeded differently from splitrecords, so the epoch shuffles do not replay the split's random
    // numbers.
    std::mt19937_64 rng(settings.seed ^ 0x9e3779b97f4a7c15ull);
    double rate = settings.rate;
    weighttable table;
    for (int epoch = 1; epoch <= settings.epochs; ++epoch) {
        for (size_t i = training.size(); i > 1; --i) std::swap(training[i - 1], training[rng() % i]);
        double sum = 0;
        for (size_t k = 0; k < training.size(); ++k) {
            // Each loss is taken before that sample's step, so the mean covers weights that change
            // throughout the epoch.
            sum += learn(st, training[k], report.scale, rate, settings.l2);
            if (step && k % 1000 == 999) step(1000);
        }
        // Only a snapshot is rounded; learning goes on with the unrounded weights.
        table = roundedtable(st);
        const epochreport e{epoch, training.empty() ? 0 : sum / static_cast<double>(training.size()),
                            heldloss(table, held, heldrecords, report.scale)};
        report.epochs.push_back(e);
        if (onepoch) onepoch(e);
        rate *= settings.ratedecay;
    }
    // With no epochs to run the loop never fills the table, and the caller still gets a full one
    // of zeros.
    if (table.empty()) table = roundedtable(st);
    return table;
}

}  // namespace vorn::learned
