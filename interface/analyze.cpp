// analyze: the analysis of search/analysis for a host.
#include "interface/analyze.h"

#include <atomic>
#include <cstdio>

#include "db/lookup.h"
#include "eval/evaluation.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/state.h"
#include "log/console.h"
#include "search/analysis.h"
#include "search/helpers.h"
#include "search/searchoptions.h"
#include "search/search.h"
#include "search/searchstate.h"
#include "search/statusline.h"
#include "search/timeman.h"

namespace vorn {
namespace {

// Why p is not searched, or "" when it is sound.
std::string refusal(const position& p) {
    char text[STATUSTEXTSIZE] = "";
    if (p.color != BLACK && p.color != WHITE) {
        std::snprintf(text, sizeof text, "the side to move must be 1 (white) or 2 (black), not %i", p.color);
    } else if (!impossiblematerial(p, text, sizeof text)) {
        text[0] = '\0';
    }
    return text;
}

void writeevaluation(const analysisrequest& request, int32_t value) {
    if (request.staticevaluation) *request.staticevaluation = value;
}


// The search of a sound position on an initialised engine: the root's
// record with a history of its own, the static evaluation first.
void searchposition(const position& p, const analysisrequest& request, int32_t* playnow, char* statustext,
                    analysisreport& report) {
    searchlimits limits = request.limits;
    limits.seconds = usablebudget(limits.seconds);
    consoleprintf("\nresetting hashtable");
    clearhashtable();
    // The root's order uses the evaluation's ordering values: only now, with
    // the engine initialised, are they built on the first call of a process.
    movelist list;
    orderedmoves(p, list);

    gamehistoryentry history[GAMEHISTORYSIZE] = {};
    searchinfo si = makesearchinfo(p, searchsetup{.gamehistory = history,
                                                  .playnow = playnow,
                                                  .statustext = statustext,
                                                  .searchmode = analysismode(limits),
                                                  .maxtime = limits.seconds,
                                                  .hardlimit = analysishardlimit(limits)});
    writeevaluation(request, evaluation(p, si.counts, 0, 0, database.maxpieces));

    move best{0, 0, 0, 0};
    setsearchthreads(usablethreads(interfaceglobals.values.threads));
    choosesearch(interfaceglobals.values.search);
    report.value = analysissearch(&si, p, list, limits, best);
    report.searched = true;
    report.result = si.result;
    // The line of the iteration that counts.
    if (si.hasresult) writestatusline(statustext, si.result);
}

}  // namespace

analysisreport analyseposition(const position& p, const analysisrequest& request) {
    analysisreport report;
    report.status = refusal(p);
    if (!report.status.empty()) {
        writeevaluation(request, 0);
        return report;
    }
    int32_t localflag = 0;
    int32_t* playnow = request.playnow ? request.playnow : &localflag;
    char statustext[STATUSTEXTSIZE] = "";
    if (initialiseondemand(statustext, sizeof statustext)) {
        searchposition(p, request, playnow, statustext, report);
        report.interrupted = request.playnow != nullptr && std::atomic_ref<int32_t>(*playnow).load() != 0;
    } else {
        writeevaluation(request, 0);
    }
    report.status = statustext;
    return report;
}

int analyzebody(const position& p, int mode, int maxdepth, double maxtime, int32_t* staticevaluation,
                char* statustext) {
    analysisrequest request;
    request.limits = searchlimits{.goal = goalofmode(mode), .seconds = maxtime, .plies = maxdepth};
    request.staticevaluation = staticevaluation;
    const analysisreport report = analyseposition(p, request);
    if (statustext) std::snprintf(statustext, STATUSTEXTSIZE, "%s", report.status.c_str());
    return report.value;
}

}  // namespace vorn
