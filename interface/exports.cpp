// The exported functions of the host interface, with C linkage, and the
// teardown when the library is unloaded.
#include "interface/vorn.h"

#include "interface/analyze.h"
#include "interface/commands.h"
#include "interface/getmove.h"
#include "interface/init.h"
#include "search/searchinfo.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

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

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) vorn::unloadengine();
    return TRUE;
}
#else
// Runs when the library is unloaded, and at the end of the process.
__attribute__((destructor)) static void unloadlibrary() { vorn::unloadengine(); }
#endif
