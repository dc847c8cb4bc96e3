// The search's global state and its life cycle.
#include "search/searchstate.h"

#include <cstring>

#include "eval/evaluation.h"

namespace vorn {

// Holds the one shared search state and takes it through its life: initsearch allocates the table
// and then builds the evaluation's tables, resetsearch clears what a game left, and freesearch
// releases the table. The initialised flag is raised only once both are ready and drops when the
// table goes.
constinit searchstate sharedsearch = {};

size_t initsearch(size_t entries) {
    const size_t got = allocatehashtable(entries);
    if (got == 0) {
        sharedsearch.initialised = false;
        return 0;
    }
    // The hash key tables are constants; only the evaluation builds tables.
    initevaluation();
    sharedsearch.initialised = true;
    return got;
}

void resetsearch() {
    clearhashtable();
    std::memset(sharedsearch.gamehistory, 0, sizeof sharedsearch.gamehistory);
    resetgamerecord(sharedsearch.record);
    sharedsearch.lastposition = position{};
    sharedsearch.searchage = 0;
    std::memset(sharedsearch.allscoresvalues, 0, sizeof sharedsearch.allscoresvalues);
    // This also clears hasresult, so lastmoveresult answers false until a search leaves a new
    // record.
    sharedsearch.info = searchinfo{};
}

void setstatuslistener(statuslistener listener, void* context) {
    sharedsearch.hooks.listener = listener;
    sharedsearch.hooks.listenercontext = context;
}

statuslistener statuslistenerset(void*& context) {
    context = sharedsearch.hooks.listenercontext;
    return sharedsearch.hooks.listener;
}

bool lastmoveresult(searchresult& r) {
    // On false, r keeps whatever the caller had in it.
    if (!sharedsearch.info.hasresult) return false;
    r = sharedsearch.info.result;
    return true;
}

void freesearch() {
    freehashtable();
    sharedsearch.initialised = false;
}

}  // namespace vorn
