// The exported functions of the host interface, with C linkage; nothing else.
#include "interface/vorn.h"

#include "interface/hostboard.h"

extern "C" {

VORN_EXPORT int VORN_CALL getmove(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                  int* playnow, int info) {
    (void)maxtime;
    (void)playnow;
    (void)info;
    vorn::position p{};
    vorn::boardtoposition(board, p);
    p.color = color;
    if (str) str[0] = '\0';
    vorn::positiontoboard(p, board);
    return VORN_UNKNOWN;
}

}
