// The trainer of the learned evaluation: a sparse logistic regression of the
// games' results on the active weights of each position, by Adam over the
// weights a position touches, with a held-out tenth to watch the loss.
// Adam's steps do not shrink for rare weights, so a pattern seen only a few
// times would learn its positions by heart: such weights are left at zero.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "eval/learned/trainingdata.h"
#include "eval/learned/weightsfile.h"

namespace vorn::learned {

struct trainsettings {
    uint64_t seed = 1;
    int epochs = 8;
    double rate = 1.0;         // Adam's step, in units of the search's scale
    double ratedecay = 0.75;   // the step shrinks by this each epoch
    double l2 = 1e-6;          // pull of every weight toward zero, per position it is active in
    double scale = 0;          // value units per unit of the logit; 0: fitted to the hand-tuned values
    int mincount = 16;         // a weight active in fewer training positions stays zero
};

// What one epoch ended with.
struct epochreport {
    int epoch;
    double trainloss;  // mean cross-entropy over the training part, as it was trained
    double heldloss;   // mean cross-entropy of the held-out tenth after the epoch
};

struct trainreport {
    double scale = 0;
    double handloss = 0;  // the hand-tuned values' loss on the held-out tenth at that scale
    size_t trained = 0;
    size_t heldout = 0;
    std::vector<epochreport> epochs;
};

// The logistic loss of a value v (search units, side to move) against a
// result (1, 0, -1) at this scale.
double resultloss(double v, int result, double scale);

// The scale at which the hand-tuned values fit the results best.
double fittedscale(const std::vector<trainingrecord>& records);

// Trains on records (their order does not matter: the seed shuffles them)
// and returns the rounded table. onepoch is told after every epoch; step
// after every thousand positions trained (for a progress bar).
weighttable train(const std::vector<trainingrecord>& records, const trainsettings& settings, trainreport& report,
                  const std::function<void(const epochreport&)>& onepoch = {},
                  const std::function<void(uint64_t)>& step = {});

}  // namespace vorn::learned
