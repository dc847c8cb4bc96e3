#include "search/searchoptions.h"

// A build for measurements may start with another search (two libraries
// matched against each other); the engine's own builds start with the
// full-width one.
#ifndef VORN_STARTSEARCH
#define VORN_STARTSEARCH FULLWIDTHSEARCH
#endif

namespace vorn {

searchoptions searchchoice{VORN_STARTSEARCH};

void initsearchoptions() { std::atomic_ref<int>(searchchoice.search).store(VORN_STARTSEARCH, std::memory_order_relaxed); }

void resetsearchoptions() { initsearchoptions(); }

int choosesearch(int setting) {
    if (setting >= FULLWIDTHSEARCH && setting <= MAXSEARCHSETTING) {
        std::atomic_ref<int>(searchchoice.search).store(setting, std::memory_order_relaxed);
    }
    return searchsetting();
}

}  // namespace vorn

