// Sparse logistic regression by Adam over the active weights.
#include "eval/learned/train/trainer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "eval/learned/learnedeval.h"
#include "eval/learned/train/parallel.h"

namespace vorn::learned {
namespace {

constexpr double BETA1 = 0.9, BETA2 = 0.999, EPSILON = 1e-8;
// Positions per chunk of the parallel passes over all of them.
constexpr size_t PASSCHUNK = 8192;

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// The weights as they learn: opening and ending values in search units, and
// Adam's moments of each; the gradients of the batch being learned.
struct learningstate {
    std::vector<double> weight, first, second;  // 2 * WEIGHTCOUNT: opening at 2i, ending at 2i + 1
    std::vector<uint32_t> steps;                // Adam's steps of weight i, for its bias correction
    std::vector<uint8_t> trainable;             // weight i is active often enough to learn
    std::vector<double> gradient;               // the batch's sums, 2 * WEIGHTCOUNT
    std::vector<uint8_t> touched;               // weight i is active in the batch
    void init(const weighttable& start) {
        weight.assign(2 * size_t{WEIGHTCOUNT}, 0.0);
        if (start.size() == WEIGHTCOUNT) {
            for (size_t i = 0; i < WEIGHTCOUNT; ++i) {
                weight[2 * i] = static_cast<double>(start[i].opening) / WEIGHTUNITS;
                weight[2 * i + 1] = static_cast<double>(start[i].ending) / WEIGHTUNITS;
            }
        }
        first.assign(weight.size(), 0.0);
        second.assign(weight.size(), 0.0);
        gradient.assign(weight.size(), 0.0);
        steps.assign(WEIGHTCOUNT, 0);
        trainable.assign(WEIGHTCOUNT, 0);
        touched.assign(WEIGHTCOUNT, 0);
    }
};

struct sample {
    activeset active;
    float target;
    float labelled;  // the label's winning probability, or -1 for none
    int8_t result;
};

double sharefor(const activeset& a) { return static_cast<double>(openingshare(a.pieces)) / PHASEPIECES; }

double value(const learningstate& st, const sample& s) {
    const double a = sharefor(s.active);
    double v = 0;
    for (const uint32_t i : s.active.index) v += st.weight[2 * i] * a + st.weight[2 * i + 1] * (1 - a);
    return v;
}

void adamstep(learningstate& st, size_t k, double gradient, double rate, double correction) {
    st.first[k] = BETA1 * st.first[k] + (1 - BETA1) * gradient;
    st.second[k] = BETA2 * st.second[k] + (1 - BETA2) * gradient * gradient;
    st.weight[k] -= rate * correction * st.first[k] / (std::sqrt(st.second[k]) + EPSILON);
}

void stepweight(learningstate& st, uint32_t i, double rate) {
    const double t = ++st.steps[i];
    const double correction = std::sqrt(1 - std::pow(BETA2, t)) / (1 - std::pow(BETA1, t));
    adamstep(st, 2 * i, st.gradient[2 * i], rate, correction);
    adamstep(st, 2 * i + 1, st.gradient[2 * i + 1], rate, correction);
    st.gradient[2 * i] = st.gradient[2 * i + 1] = 0;
    st.touched[i] = 0;
}

// The loss's slope at one position, in value units.
double slope(const learningstate& st, const sample& s, double scale, double& loss) {
    const double v = value(st, s);
    loss = targetloss(v, s.target, scale);
    return (sigmoid(v / scale) - s.target) / scale;
}

// Adds a position's gradient to the batch's sums of the weights of one
// owner; the pull toward zero comes with every position a weight is in.
void addgradient(learningstate& st, const sample& s, double g, double l2, uint32_t owner, uint32_t owners) {
    const double a = sharefor(s.active);
    for (const uint32_t i : s.active.index) {
        if (!st.trainable[i] || i % owners != owner) continue;
        st.gradient[2 * i] += g * a + l2 * st.weight[2 * i];
        st.gradient[2 * i + 1] += g * (1 - a) + l2 * st.weight[2 * i + 1];
        st.touched[i] = 1;
    }
}

// One batch: every position's slope at the batch's starting weights, then
// each weight, by its owner, stepped once by the sum of its gradients.
// Returns the batch's loss before the step.
double learnbatch(learningstate& st, const sample* batch, size_t size, double scale, double rate, double l2,
                  int threads) {
    if (size == 1) {
        double loss = 0;
        const double g = slope(st, batch[0], scale, loss);
        addgradient(st, batch[0], g, l2, 0, 1);
        for (const uint32_t i : batch[0].active.index) {
            if (st.touched[i]) stepweight(st, i, rate);
        }
        return loss;
    }
    std::vector<double> slopes(size), losses(size);
    parallelfor((size + 63) / 64, threads, [&](size_t k) {
        for (size_t j = 64 * k; j < std::min(size, 64 * k + 64); ++j) slopes[j] = slope(st, batch[j], scale, losses[j]);
    });
    const auto owners = static_cast<uint32_t>(std::max(threads, 1));
    parallelfor(owners, threads, [&](size_t owner) {
        const auto me = static_cast<uint32_t>(owner);
        for (size_t j = 0; j < size; ++j) addgradient(st, batch[j], slopes[j], l2, me, owners);
        for (size_t j = 0; j < size; ++j) {
            for (const uint32_t i : batch[j].active.index) {
                if (i % owners == me && st.touched[i]) stepweight(st, i, rate);
            }
        }
    });
    double loss = 0;
    for (const double l : losses) loss += l;
    return loss;
}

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

void splitrecords(const std::vector<trainingrecord>& records, uint64_t seed, std::vector<size_t>& training,
                  std::vector<size_t>& held) {
    std::vector<size_t> blocks((records.size() + HELDBLOCK - 1) / HELDBLOCK);
    for (size_t b = 0; b < blocks.size(); ++b) blocks[b] = b;
    std::mt19937_64 rng(seed);
    for (size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[rng() % i]);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const size_t first = blocks[k] * HELDBLOCK, last = std::min(records.size(), first + HELDBLOCK);
        for (size_t i = first; i < last; ++i) (k % 10 == 9 ? held : training).push_back(i);
    }
}

std::vector<sample> makesamples(const std::vector<trainingrecord>& records, const std::vector<size_t>& chosen,
                                double scale, double labelshare, int threads) {
    std::vector<sample> out(chosen.size());
    parallelfor((chosen.size() + PASSCHUNK - 1) / PASSCHUNK, threads, [&](size_t k) {
        for (size_t j = k * PASSCHUNK; j < std::min(chosen.size(), (k + 1) * PASSCHUNK); ++j) {
            const trainingrecord& r = records[chosen[j]];
            activefeatures(r.p, countpieces(r.p), out[j].active);
            out[j].target = static_cast<float>(blendedtarget(r, scale, labelshare));
            out[j].labelled = r.label == NOLABEL ? -1.0f : static_cast<float>(sigmoid(r.label / scale));
            out[j].result = r.result;
        }
    });
    return out;
}

// Whether weight i lies in a whole-board group that is left as it starts.
bool heldgroup(size_t i, const std::array<bool, GROUPS>& groups) {
    for (int g = 0; g < GROUPS; ++g) {
        if (i >= GROUPFIRST[g] && i < GROUPFIRST[g + 1]) return !groups[g];
    }
    return false;
}

// The weights active in at least mincount training positions, outside the
// groups that do not learn.
void marktrainable(learningstate& st, const std::vector<sample>& training, int mincount,
                   const std::array<bool, GROUPS>& groups) {
    std::vector<uint32_t> count(WEIGHTCOUNT, 0);
    for (const sample& s : training) {
        for (const uint32_t i : s.active.index) ++count[i];
    }
    for (size_t i = 0; i < WEIGHTCOUNT; ++i)
        st.trainable[i] = count[i] >= static_cast<uint32_t>(mincount) && !heldgroup(i, groups) ? 1 : 0;
}

// The rounded table's mean losses on the held-out positions: against the
// results, and against the blended targets.
// The table's value of every held-out position, worked out once for the
// three losses that read it.
std::vector<int> heldvalues(const weighttable& table, const std::vector<sample>& held,
                            const std::vector<trainingrecord>& records, const std::vector<size_t>& heldindex,
                            int threads) {
    std::vector<int> values(held.size());
    const size_t chunks = (held.size() + PASSCHUNK - 1) / PASSCHUNK;
    parallelfor(chunks, threads, [&](size_t c) {
        for (size_t k = c * PASSCHUNK; k < std::min(held.size(), (c + 1) * PASSCHUNK); ++k) {
            const position& p = records[heldindex[k]].p;
            values[k] = learnedvalue(table.data(), p, countpieces(p));
        }
    });
    return values;
}

void heldlosses(const weighttable& table, const std::vector<sample>& held, const std::vector<trainingrecord>& records,
                const std::vector<size_t>& heldindex, double scale, int threads, epochreport& e) {
    if (held.empty()) return;
    const auto n = static_cast<double>(held.size());
    const std::vector<int> values = heldvalues(table, held, records, heldindex, threads);
    e.heldloss = parallelsum(held.size(), PASSCHUNK, threads, [&](size_t first, size_t last) {
                     double sum = 0;
                     for (size_t k = first; k < last; ++k) sum += resultloss(values[k], held[k].result, scale);
                     return sum;
                 }) / n;
    e.heldlabelloss = parallelsum(held.size(), PASSCHUNK, threads, [&](size_t first, size_t last) {
                          double sum = 0;
                          for (size_t k = first; k < last; ++k) sum += targetloss(values[k], held[k].target, scale);
                          return sum;
                      }) / n;
    size_t labelled = 0;
    for (const sample& s : held) labelled += s.labelled >= 0 ? 1 : 0;
    if (labelled == 0) return;
    e.heldtolabel = parallelsum(held.size(), PASSCHUNK, threads, [&](size_t first, size_t last) {
                        double sum = 0;
                        for (size_t k = first; k < last; ++k)
                            if (held[k].labelled >= 0) sum += targetloss(values[k], held[k].labelled, scale);
                        return sum;
                    }) / static_cast<double>(labelled);
}

// The hand-tuned values' mean loss over the chosen records; chunk 0 sums
// them in one run, in order, as the scale's fit always has.
double handloss(const std::vector<trainingrecord>& records, const std::vector<size_t>& chosen, double scale,
                int threads, size_t chunk = PASSCHUNK) {
    if (chosen.empty()) return 0;
    return parallelsum(chosen.size(), chunk == 0 ? chosen.size() : chunk, threads,
                       [&](size_t first, size_t last) {
                           double sum = 0;
                           for (size_t k = first; k < last; ++k) {
                               const trainingrecord& r = records[chosen[k]];
                               sum += resultloss(r.handvalue, r.result, scale);
                           }
                           return sum;
                       }) /
           static_cast<double>(chosen.size());
}

std::vector<size_t> allindices(size_t n) {
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    return all;
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double resultloss(double v, int result, double scale) { return targetloss(v, 0.5 * (result + 1), scale); }

double targetloss(double v, double target, double scale) {
    const double p = std::clamp(sigmoid(v / scale), 1e-12, 1 - 1e-12);
    return -(target * std::log(p) + (1 - target) * std::log(1 - p));
}

double blendedtarget(const trainingrecord& r, double scale, double labelshare) {
    const double result = 0.5 * (r.result + 1);
    if (r.label == NOLABEL || labelshare <= 0) return result;
    return (1 - labelshare) * result + labelshare * sigmoid(r.label / scale);
}


// The scale sets the table, so its losses are summed in one run in record
// order, whatever the threads: the same files give the same table.
double fittedscale(const std::vector<trainingrecord>& records) {
    // Golden-section search of the loss over the scale, in the log.
    const std::vector<size_t> all = allindices(records.size());
    const int threads = 1;
    double lo = std::log(10.0), hi = std::log(5000.0);
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 40; ++k) {
        const double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        if (handloss(records, all, std::exp(a), threads, 0) < handloss(records, all, std::exp(b), threads, 0)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return std::exp((lo + hi) / 2);
}

weighttable train(const std::vector<trainingrecord>& records, const trainsettings& settings, trainreport& report,
                  const std::function<void(const epochreport&)>& onepoch, const std::function<void(uint64_t)>& step) {
    const int threads = std::max(settings.threads, 1);
    const size_t batch = static_cast<size_t>(std::max(settings.batch, 1));
    std::vector<size_t> trainindex, heldindex;
    splitrecords(records, settings.seed, trainindex, heldindex);
    report = trainreport{};
    report.trained = trainindex.size();
    report.heldout = heldindex.size();
    report.scale = settings.scale > 0 ? settings.scale : fittedscale(records);
    report.handloss = handloss(records, heldindex, report.scale, threads);
    std::vector<sample> training = makesamples(records, trainindex, report.scale, settings.labelshare, threads);
    const std::vector<sample> held = makesamples(records, heldindex, report.scale, settings.labelshare, threads);

    learningstate st;
    st.init(settings.start);
    marktrainable(st, training, settings.mincount, settings.groups);
    std::mt19937_64 rng(settings.seed ^ 0x9e3779b97f4a7c15ull);
    double rate = settings.rate;
    weighttable table;
    for (int epoch = 1; epoch <= settings.epochs; ++epoch) {
        const double begun = seconds();
        for (size_t i = training.size(); i > 1; --i) std::swap(training[i - 1], training[rng() % i]);
        double sum = 0;
        uint64_t unreported = 0;
        for (size_t k = 0; k < training.size(); k += batch) {
            const size_t size = std::min(batch, training.size() - k);
            sum += learnbatch(st, training.data() + k, size, report.scale, rate, settings.l2, threads);
            unreported += size;
            if (step && unreported >= 1000) {
                step(unreported);
                unreported = 0;
            }
        }
        table = roundedtable(st);
        epochreport e{epoch, training.empty() ? 0 : sum / static_cast<double>(training.size()), 0, 0, 0, 0};
        heldlosses(table, held, records, heldindex, report.scale, threads, e);
        e.seconds = seconds() - begun;
        report.epochs.push_back(e);
        if (onepoch) onepoch(e);
        rate *= settings.ratedecay;
    }
    if (table.empty()) table = roundedtable(st);
    return table;
}

}  // namespace vorn::learned
