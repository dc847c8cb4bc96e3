// The exported functions of the host interface, with C linkage, and the
// teardown when the library is unloaded.
#include "interface/vorn.h"

#include "interface/analyze.h"
#include "interface/commands.h"
#include "interface/getmove.h"
#include "interface/init.h"
#include "platform/platform.h"
#include "search/searchinfo.h"

static_assert(VORN_STATUSTEXTSIZE == vorn::STATUSTEXTSIZE);
static_assert(VORN_REPLYSIZE == vorn::REPLYSIZE);
static_assert(sizeof(vorn_position) == sizeof(vorn::position));

extern "C" {

VORN_EXPORT int VORN_CALL getmove(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                  int* playnow, int info) {
    return vorn::getmovebody(board, color, maxtime, str, playnow, info);
}

VORN_EXPORT int VORN_CALL enginecommand(const char* command, char reply[VORN_REPLYSIZE]) {
    return vorn::enginecommandtext(command, reply);
}

VORN_EXPORT int VORN_CALL analyze(const vorn_position* p, void* ignored, int mode, int maxdepth, double maxtime,
                                  int* staticevaluation) {
    (void)ignored;
    int32_t evaluation = 0;
    if (p == nullptr) {
        if (staticevaluation) *staticevaluation = 0;
        return 0;
    }
    const vorn::position q{p->blackmen, p->blackkings, p->whitemen, p->whitekings, p->color};
    const int value = vorn::analyzebody(q, mode, maxdepth, maxtime, &evaluation);
    if (staticevaluation) *staticevaluation = evaluation;
    return value;
}

}  // extern "C"

// The platform's library entry runs this when the library is unloaded.
void vorn::platform::libraryunloading() { vorn::unloadengine(); }
