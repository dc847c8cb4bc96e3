// The exported functions of the host interface, with C linkage; nothing else.
#include "interface/vorn.h"

#include "interface/getmove.h"

extern "C" {

VORN_EXPORT int VORN_CALL getmove(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                  int* playnow, int info) {
    return vorn::getmovebody(board, color, maxtime, str, playnow, info);
}

}
