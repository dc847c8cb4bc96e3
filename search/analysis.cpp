// The analysis's deepening and its stopping rule.
#include "search/analysis.h"

#include "search/deepen.h"
#include "search/helpers.h"
#include "search/timeman.h"

namespace vorn {
namespace {

struct analysisdeepening {
    searchlimits limits;
    int previous = 0;             // the value of the last iteration that counts
    searchresult previousresult;  // and its status record
    bool hasprevious = false;
};

// Whether the limits end the analysis after an iteration of `plies`.
bool limitsreached(const analysisdeepening& a, const searchinfo* si, const iterationresult& done) {
    const searchlimits& l = a.limits;
    if (l.goal == searchgoal::depth && l.fixed) return done.plies >= l.plies || decided(done.value);
    // Depth 3 at least: the first iteration never ends a host's analysis.
    if (done.plies <= 1) return false;
    if (l.goal == searchgoal::time && pastanalysisstop(elapsedseconds(si), si->maxtime)) return true;
    if (l.goal == searchgoal::depth && done.plies >= l.plies) return true;
    return decided(done.value);
}

// The depth of the next iteration: odd depths, and a fixed depth asked
// itself when it is even.
int nextplies(const analysisdeepening& a, int plies) {
    const searchlimits& l = a.limits;
    if (l.goal == searchgoal::depth && l.fixed && plies + 2 > l.plies) return l.plies;
    return plies + 2 < ITERATIONLIMIT ? plies + 2 : 0;
}

// The interrupted iteration does not count: the value and the record are
// the previous iteration's (before any, the value is 0).
int nextanalysisiteration(void* context, searchinfo* si, iterationresult& done) {
    analysisdeepening& a = *static_cast<analysisdeepening*>(context);
    if (readplaynow(si) != 0) {
        done.value = a.previous;
        if (a.hasprevious) {
            si->result = a.previousresult;
        } else {
            si->result.value = a.previous;
            si->result.bound = valuebound::exact;
        }
        return 0;
    }
    if (limitsreached(a, si, done)) return 0;
    a.previous = done.value;
    a.previousresult = si->result;
    a.hasprevious = si->hasresult;
    return nextplies(a, done.plies);
}

}  // namespace

searchmode analysismode(const searchlimits& limits) {
    return limits.goal == searchgoal::time ? TIMEDSEARCH : UNTIMEDSEARCH;
}

double analysishardlimit(const searchlimits& limits) { return analysishardlimit(limits.seconds); }

int analysissearch(searchinfo* si, const position& p, movelist& list, const searchlimits& limits, move& best) {
    analysisdeepening rules;
    rules.limits = limits;
    if (rules.limits.plies < 1) rules.limits.plies = 1;
    starthelpers(si, p);
    const int g = deepen(si, p, list, 1, best, deepening{mtditeration, nextanalysisiteration, &rules});
    stophelpers();
    return g;
}

}  // namespace vorn
