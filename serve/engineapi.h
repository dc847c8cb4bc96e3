// The engine as the server reaches it: the exports of the host interface,
// handed in by whoever starts the server (the vorn command links them in; a
// test may hand in the functions of a loaded library).
#pragma once

#include <vector>

#include "interface/analyzelines.h"
#include "interface/vorn.h"
#include "serve/databaseview.h"

namespace vorn::serve {

struct engineapi {
    int(VORN_CALL* getmove)(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE], int* playnow,
                            int info) = nullptr;
    int(VORN_CALL* enginecommand)(const char* command, char reply[VORN_REPLYSIZE]) = nullptr;
    int(VORN_CALL* analyze)(const vorn_position* position, void* ignored, int mode, int maxdepth, double maxtime,
                            int* staticevaluation) = nullptr;
    // Installs a function told every status line on the search's thread;
    // null where the engine offers none (a loaded library): the server then
    // shows a search's status only once it has ended.
    void (*watchstatus)(void (*watcher)(const char* text, void* context), void* context) = nullptr;
    // The best moves of a position with their values and lines, every
    // successor analysed for its share of the seconds; null where the
    // engine offers none (a loaded library).
    std::vector<analysedmove> (*analysemoves)(const position& p, int mode, int maxdepth, double seconds) = nullptr;
    // Whether the learned evaluation's weights are loaded, so that the
    // Evaluation setting can choose it; null where the engine offers no such
    // question (a loaded library): the server then reads its about text.
    bool (*learnedloaded)() = nullptr;
    // What the engine's databases say of a position and its moves (false
    // beyond them); null where the engine offers no such lookup (a loaded
    // library, whose databases are not this process's).
    bool (*databaseview)(const position& p, databaseanswer& answer) = nullptr;
};

}  // namespace vorn::serve
