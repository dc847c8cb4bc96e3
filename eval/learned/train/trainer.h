// The trainer of the learned evaluation: a sparse logistic regression of the
// games' results (blended, where a position has one, with a deeper search's
// value) on the active weights of each position, by Adam over the weights a
// batch of positions touches, with a held-out tenth to watch the loss. The
// positions of a batch are valued in parallel and each weight is stepped by
// one thread, summing its batch's gradients in position order: the table
// does not depend on the number of threads.
// Adam's steps do not shrink for rare weights, so a pattern seen only a few
// times would learn its positions by heart: such weights are left at zero.
#pragma once

#include <array>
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
    int threads = 1;           // threads of the work
    int batch = 1;             // positions per step (1: each position steps its weights in turn)
    double labelshare = 0;     // the deep label's share of the target where a position has one
    weighttable start;         // the weights learning starts from (empty: zeros)
    // The whole-board tables that learn (the others keep their starting
    // values): one flag a group of GROUPNAMES.
    std::array<bool, GROUPS> groups = {true, true, true, true};
};

// What one epoch ended with.
struct epochreport {
    int epoch;
    double trainloss;  // mean cross-entropy over the training part, as it was trained
    double heldloss;   // mean cross-entropy of the held-out tenth after the epoch, against the results
    double heldlabelloss;  // the same against the blended targets
    double heldtolabel;    // the same against the labels alone, over the held-out positions that have one
    double seconds;    // the epoch's time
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

// The cross-entropy of a value v against a target probability of winning.
double targetloss(double v, double target, double scale);

// A record's target: the result's (0, 1/2, 1), blended with the label's
// winning probability by labelshare where the record has a label.
double blendedtarget(const trainingrecord& r, double scale, double labelshare);

// The scale at which the hand-tuned values fit the results best.
double fittedscale(const std::vector<trainingrecord>& records);

// Trains on records (their order does not matter: the seed shuffles them)
// and returns the rounded table. onepoch is told after every epoch; step
// after every thousand positions trained (for a progress bar).
weighttable train(const std::vector<trainingrecord>& records, const trainsettings& settings, trainreport& report,
                  const std::function<void(const epochreport&)>& onepoch = {},
                  const std::function<void(uint64_t)>& step = {});

}  // namespace vorn::learned
