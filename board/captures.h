// Capture generation and the capture test. Captures are compulsory: every
// consumer asks generatecaptures first and the non-capture generator only when
// it finds nothing.
#pragma once

#include "board/position.h"

namespace vorn {

// 1 if the side to move has at least one capture, else 0. Straight-line bit
// arithmetic: no loop, no branch per piece.
int hascapture(const position& p);

// Writes every complete capture sequence of the side to move into the list,
// in the fixed generation order, with ordering values; returns their number.
// 0x40000000 is added to the value at hashindex (NOHASHMOVE when there is no
// preferred move).
int generatecaptures(const position& p, movelist& list, int hashindex);

// The number of capture sequences generatecaptures would write, without
// writing them (for perft).
int countcaptures(const position& p);

}  // namespace vorn
