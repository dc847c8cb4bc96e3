// The move order that makes a position and its colour mirror (the board
// turned half round, the colours exchanged) search alike. The generator
// walks white's steps in an order of their own, and wherever the search
// takes the first of equal moves the two colours then part ways. With the
// mirrored order chosen, white's non-capture moves are put into the order of
// their black mirrors, and captures and tactical steps of either colour into
// one order seen from the mover's side. The order changes no list's moves,
// only their places, and only in the lists the search makes for itself
// (search/searchlists.h): the generator, and so the book and the files that
// keep a move as its index, keep the generator's order, and so does the
// hand-tuned evaluation's search.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

struct moveorderchoice {
    int32_t mirrored = 0;
};
extern moveorderchoice moveorder;

void choosemirroredorder(bool on);

// The place of a black non-capture step from bit `from` to bit `to` in the
// generator's order: its step group, then its destination.
int blackstepplace(int from, int to, bool king);

namespace detail {
void mirrorsteps(movelist& list, int n, const position& p);
void sidesorder(movelist& list, int n, int color);
}  // namespace detail

// White's non-capture moves of p into their black mirrors' order (black's are in
// it already); nothing unless the mirrored order is chosen.
inline void mirrorordermoves(movelist& list, int n, const position& p) {
    if (moveorder.mirrored && p.color == WHITE && n > 1) detail::mirrorsteps(list, n, p);
}

// Captures and tactical steps, either colour, by the squares they change
// seen from the mover's side; nothing unless the mirrored order is chosen.
inline void mirrorordersides(movelist& list, int n, int color) {
    if (moveorder.mirrored && n > 1) detail::sidesorder(list, n, color);
}

}  // namespace vorn
