// The exported functions of the host interface, with C linkage, and the
// teardown when the library is unloaded.
#include "interface/vorn.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "interface/analyze.h"
#include "interface/bookgen.h"
#include "interface/commands.h"
#include "interface/getmove.h"
#include "interface/init.h"
#include "interface/searchguard.h"
#include "platform/platform.h"
#include "search/searchinfo.h"

static_assert(VORN_STATUSTEXTSIZE == vorn::STATUSTEXTSIZE);
static_assert(VORN_REPLYSIZE == vorn::REPLYSIZE);
static_assert(sizeof(vorn_position) == sizeof(vorn::position));
static_assert(std::is_same_v<int, int32_t>, "the host's int is the engine's 32-bit integer");

namespace {

// The engine is built for processors with a population-count instruction
// (every x86-64 processor of the last fifteen years). On one without it each
// call is refused with a message, instead of ending the host on the first
// such instruction. Nothing here runs engine code before the test.
bool processorready(char* text, size_t size) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ready = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("popcnt") != 0;
    }();
    if (!ready && text != nullptr && size > 0) {
        std::snprintf(text, size, "Vorn needs a processor with the POPCNT instruction, which this one lacks");
    }
    return ready;
#else
    (void)text;
    (void)size;
    return true;
#endif
}

}  // namespace

extern "C" {

VORN_EXPORT int VORN_CALL getmove(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                  int* playnow, int info) {
    if (!processorready(str, VORN_STATUSTEXTSIZE)) return VORN_UNKNOWN;
    const vorn::searchhold hold;
    return vorn::getmovebody(board, color, maxtime, str, playnow, info);
}

VORN_EXPORT int VORN_CALL enginecommand(const char* command, char reply[VORN_REPLYSIZE]) {
    if (!processorready(reply, VORN_REPLYSIZE)) return VORN_COMMANDFAILED;
    return vorn::enginecommandtext(command, reply);
}

VORN_EXPORT int VORN_CALL analyze(const vorn_position* p, void* ignored, int mode, int maxdepth, double maxtime,
                                  int* staticevaluation) {
    (void)ignored;
    if (p == nullptr || !processorready(nullptr, 0)) {
        if (staticevaluation) *staticevaluation = 0;
        return 0;
    }
    const vorn::searchhold hold;
    const vorn::position q{p->blackmen, p->blackkings, p->whitemen, p->whitekings, p->color};
    // The static evaluation reaches the host before the search begins.
    return vorn::analyzebody(q, mode, maxdepth, maxtime, staticevaluation);
}

VORN_EXPORT int VORN_CALL bookgen(const unsigned int pieces[4], int color, int* nmoves,
                                  int values[VORN_BOOKGENMOVES], int mode, int depthlimit, double seconds) {
    if (nmoves) *nmoves = 0;
    if (pieces == nullptr || nmoves == nullptr || values == nullptr || !processorready(nullptr, 0)) return 0;
    const vorn::searchhold hold;
    const vorn::position p{pieces[0], pieces[1], pieces[2], pieces[3], color};
    // The host's array holds VORN_BOOKGENMOVES values; the engine's lists
    // can be longer.
    int32_t all[vorn::MAXMOVES];
    int32_t n = 0;
    const int best = vorn::bookgenbody(p, &n, all, mode, depthlimit, seconds);
    if (n > VORN_BOOKGENMOVES) n = VORN_BOOKGENMOVES;
    for (int i = 0; i < n; ++i) values[i] = all[i];
    *nmoves = n;
    return best;
}

}  // extern "C"

// The platform's library entry runs this when the library is unloaded.
void vorn::platform::libraryunloading(bool mayjointhreads) { vorn::unloadengine(mayjointhreads); }
