// Asking an engine for a move through getmove.
#include "game/askmove.h"

#include "interface/hostboard.h"

namespace vorn {

// The host board array is passed in and then read back for the answer, but carries no side to
// move, so the colour is set separately: ^ 3 swaps 1 and 2.
enginemove askmove(getmovefunction getmove, const position& p, double seconds, int info, int* playnow) {
    int board[8][8] = {};
    positiontoboard(p, board);
    char status[VORN_STATUSTEXTSIZE] = "";
    enginemove answer;
    answer.claim = getmove(board, p.color, seconds, status, playnow, info);
    status[VORN_STATUSTEXTSIZE - 1] = '\0';
    answer.status = status;
    boardtoposition(board, answer.after);
    answer.after.color = p.color ^ 3;
    return answer;
}

}  // namespace vorn
