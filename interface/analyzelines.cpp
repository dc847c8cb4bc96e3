// The best moves of a position with their values and lines.
#include "interface/analyzelines.h"

#include <algorithm>
#include <atomic>

#include "board/moves.h"
#include "board/notation.h"
#include "search/score.h"
#include "search/searchinfo.h"
#include "search/statusline.h"

namespace vorn {
namespace {

// The successor's share of the position's limits.
analysisrequest successorrequest(const analysisrequest& request, int moves) {
    analysisrequest r = request;
    if (r.limits.goal == searchgoal::depth) r.limits.plies = request.limits.plies > 1 ? request.limits.plies - 1 : 1;
    r.limits.seconds = request.limits.seconds / moves;
    r.staticevaluation = nullptr;
    return r;
}

analysedmove analysed(const position& p, const move& m, const analysisreport& report) {
    analysedmove a{movestring(m, p), valueofmove(report.value), report.status, report.result, "", {}};
    if (!report.searched) return a;
    a.line = linetext(report.result);
    position q = report.result.root;
    for (int k = 0; k < report.result.linelength; ++k) {
        a.moves.push_back(movestring(report.result.line[k], q));
        makemove(q, report.result.line[k]);
    }
    return a;
}

bool raised(const int32_t* flag) { return flag && std::atomic_ref<const int32_t>(*flag).load() != 0; }

}  // namespace

std::vector<analysedmove> analysemoves(const position& p, const analysisrequest& request, bool& interrupted) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<analysedmove> found;
    // A flag raised between two moves leaves the next one out rather than
    // listing it unsearched.
    for (int i = 0; i < n && !raised(request.playnow); ++i) {
        const position child = aftermove(p, list.moves[i]);
        const analysisreport report = analyseposition(child, successorrequest(request, n));
        found.push_back(analysed(p, list.moves[i], report));
    }
    interrupted = raised(request.playnow);
    std::stable_sort(found.begin(), found.end(),
                     [](const analysedmove& a, const analysedmove& b) { return a.value > b.value; });
    return found;
}

std::vector<analysedmove> analysemoves(const position& p, int mode, int maxdepth, double seconds) {
    analysisrequest request;
    request.limits = searchlimits{.goal = goalofmode(mode), .seconds = seconds, .plies = maxdepth};
    bool interrupted = false;
    return analysemoves(p, request, interrupted);
}

}  // namespace vorn
