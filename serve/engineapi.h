// The engine as the server reaches it: the exports of the host interface,
// handed in by whoever starts the server (the vorn command links them in; a
// test may hand in the functions of a loaded library).
#pragma once

#include "interface/vorn.h"

namespace vorn::serve {

struct engineapi {
    int(VORN_CALL* getmove)(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE], int* playnow,
                            int info) = nullptr;
    int(VORN_CALL* enginecommand)(const char* command, char reply[VORN_REPLYSIZE]) = nullptr;
    int(VORN_CALL* analyze)(const vorn_position* position, void* ignored, int mode, int maxdepth, double maxtime,
                            int* staticevaluation) = nullptr;
};

}  // namespace vorn::serve
