// The choice of search. 0, the default, searches every move of a node to
// the same depth, cutting it short only by how far the static value lies
// from the bound; 1 is the selective search, which also reduces the quiet
// moves late in a node's order (search/node.cpp). The record is written
// only through choosesearch, between searches; every search thread reads
// it at each node.
#pragma once

#include <atomic>

namespace vorn {

constexpr int FULLWIDTHSEARCH = 0;
constexpr int SELECTIVESEARCH = 1;
constexpr int MAXSEARCHSETTING = SELECTIVESEARCH;

struct searchoptions {
    int search = FULLWIDTHSEARCH;
};

extern searchoptions searchchoice;

// Back to the default search.
void initsearchoptions();
void resetsearchoptions();

// Chooses the search for the next searches: a setting outside 0..1 keeps
// the one in effect. Returns the setting in effect.
int choosesearch(int setting);

inline int searchsetting() {
    return std::atomic_ref<int>(searchchoice.search).load(std::memory_order_relaxed);
}

}  // namespace vorn
