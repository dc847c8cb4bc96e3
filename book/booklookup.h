// Looking a position up in the opening book and choosing the book move.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "book/bookentry.h"

namespace vorn {

// Book modes (the setting Use Book): 0 the book is not consulted; 1 a random
// choice among the book moves within 9 of the best and above -30; 2 a random
// choice among the moves of the best value; 3 and above the stored move.
constexpr int BOOKMODE_OFF = 0;
constexpr int BOOKMODE_NEAR = 1;
constexpr int BOOKMODE_BEST = 2;
constexpr int BOOKMODE_STORED = 3;

// The status text the lookup writes into holds this many bytes, the
// terminator included (the host's status text).
constexpr int BOOKSTATUSSIZE = 1024;

// The slot holding the position (its lock and side to move), searched from
// key modulo the count over BOOKPROBES slots, wrapping at the end; when
// several match, the last one. Null when it is not in the book (or no book
// is loaded).
const bookentry* probebook(const position& p);

// One legal move of a position as the book sees it: value -2000 when its
// successor is not in the book, else minus the successor's value, and the
// successor's depth plus 1.
struct bookchoice {
    int index;  // in generation order
    int value;
    int depth;
};

// The legal moves of p with their book values, sorted as the move choice
// sorts them (descending value * 100 + depth, equal keys in generation
// order). Returns their number.
constexpr int NOTINBOOK = -2000;
int bookchoices(const position& p, bookchoice* choices);

// The lookup of the search driver: whether p is in the book and, if so, the
// chosen move's index in the generated list, its value and depth, by the
// mode. The status text (BOOKSTATUSSIZE bytes, may be null) receives the
// book moves; the log (may be null) the probe. Not found: false, outputs and
// status text unchanged.
bool booklookup(const position& p, int mode, int& value, int& depth, int& moveindex, char* statustext,
                std::FILE* log);

}  // namespace vorn
