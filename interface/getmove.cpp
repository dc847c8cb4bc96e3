// getmove: the host's board in, the engine's move out.
#include "interface/getmove.h"

#include <atomic>
#include <cstdio>

#include "interface/commands.h"
#include "interface/hostboard.h"
#include "interface/init.h"
#include "interface/state.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "search/searchoptions.h"
#include "search/searchstate.h"

namespace vorn {

int getmovebody(int32_t board[8][8], int color, double maxtime, char* statustext, int32_t* playnow, int info) {
    // Hosts that pass no buffer or no flag still get a search.
    static char scratchstatus[STATUSTEXTSIZE];
    int32_t scratchflag = 0;
    if (!statustext) statustext = scratchstatus;
    if (!playnow) playnow = &scratchflag;
    if (!board) {
        std::snprintf(statustext, STATUSTEXTSIZE, "Vorn: no board to move on");
        return CLAIM_NONE;
    }
    if (color != BLACK && color != WHITE) {
        std::snprintf(statustext, STATUSTEXTSIZE, "Vorn: the side to move must be 1 (white) or 2 (black), not %i", color);
        return CLAIM_NONE;
    }
    position p{};
    boardtoposition(board, p);
    p.color = color;
    // More pieces than a game can have are beyond the evaluation's tables.
    if (impossiblematerial(p, statustext, STATUSTEXTSIZE)) return CLAIM_NONE;
    statustext[0] = '\0';
    // A flag the host left raised before the call has no effect; one raised
    // from here on, while the engine initialises too, makes it move at once.
    std::atomic_ref<int32_t>(*playnow).store(0, std::memory_order_relaxed);

    // The first call initialises once more, whatever ran before; later calls
    // only when an "exit" came in between. The host sees the progress in its
    // status text.
    interfacestate& st = interfaceglobals;
    if (!initialiseondemand(statustext, STATUSTEXTSIZE, !st.getmovehasrun)) return CLAIM_NONE;
    st.getmovehasrun = true;
    if (st.values.allscores == 1) info |= INFO_ALLSCORES;

    setsearchthreads(usablethreads(st.values.threads));
    choosesearch(st.values.search);

    searchinfo* si = &sharedsearch.info;
    makesearchinfo(si, p);
    const position before = p;
    const int result = searchdriver(si, p, maxtime, statustext, playnow, info);
    // Only the squares of the move are written: a cell the host filled with
    // a code the engine does not know stays as it was.
    changestoboard(before, p, board);
    releasehostbuffers(si);
    return result;
}

}  // namespace vorn
