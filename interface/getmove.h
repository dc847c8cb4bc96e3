// The work of the getmove export, callable from the command-line host too.
#pragma once

#include <cstdint>

namespace vorn {

// Converts the host board, searches, plays the chosen move on the board and
// returns the claim (0 draw, 1 win, 2 loss, 3 none). statustext may be null
// and playnow may be null; a colour other than 1 or 2 is refused (the board
// is left as it is, 3 is returned).
int getmovebody(int32_t board[8][8], int color, double maxtime, char* statustext, int32_t* playnow, int info);

}  // namespace vorn
