// The search's global state and its life cycle.
#include "search/searchstate.h"

#include <cstring>

#include "eval/evaluation.h"

namespace vorn {

constinit searchstate engine = {};

size_t initsearch(size_t entries) {
    const size_t got = allocatehashtable(entries);
    if (got == 0) {
        engine.initialised = false;
        return 0;
    }
    // The hash key tables are constants; only the evaluation builds tables.
    initevaluation();
    engine.initialised = true;
    return got;
}

void resetsearch() {
    clearhashtable();
    std::memset(engine.gamehistory, 0, sizeof engine.gamehistory);
    engine.lastposition = position{};
    engine.searchage = 0;
    std::memset(engine.allscoresvalues, 0, sizeof engine.allscoresvalues);
    engine.info = searchinfo{};
}

void freesearch() {
    freehashtable();
    engine.initialised = false;
}

}  // namespace vorn
