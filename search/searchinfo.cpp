// The factory of search records.
#include "search/searchinfo.h"

#include <cstring>

#include "board/hashkeys.h"
#include "platform/platform.h"
#include "search/searchstate.h"

namespace vorn {

// Builds the record a search thread works from. The calling thread's record is filled from a setup
// and the root position; a helper's is then made from the caller's, with a history and an
// interrupt flag of its own. Both start from a fresh searchinfo, so no counter or per-ply entry
// carries over from an earlier search.
void makesearchinfo(searchinfo* si, const position& p, const searchsetup& setup) {
    *si = searchinfo{};
    si->gamehistory = setup.gamehistory ? setup.gamehistory : sharedsearch.gamehistory;
    si->playnow = setup.playnow;
    si->statustext = setup.statustext;
    si->searchmode = setup.searchmode;
    si->searchage = setup.searchage;
    si->allscoresflag = setup.allscores ? 1 : 0;
    si->maxtime = setup.maxtime;
    si->hardlimit = setup.hardlimit;
    si->counts = countpieces(p);
    // The key and lock must be set before the game record is tested against them.
    hashposition(p, si->hashkey, si->hashlock);
    const gamerecord& game = sharedsearch.record;
    si->record = gamerecordendsat(game, si->hashkey, si->hashlock) ? &game : nullptr;
    si->starttime = platform::milliseconds();
}

searchinfo makesearchinfo(const position& p, const searchsetup& setup) {
    searchinfo si;
    makesearchinfo(&si, p, setup);
    return si;
}

void makehelperinfo(searchinfo* helper, const searchinfo& caller, gamehistoryentry* history, int32_t* interrupt) {
    std::memset(history, 0, GAMEHISTORYSIZE * sizeof(gamehistoryentry));
    std::memcpy(history, caller.gamehistory, 11 * sizeof(gamehistoryentry));
    *helper = searchinfo{};
    helper->gamehistory = history;
    helper->playnow = interrupt;
    // The helper's hardlimit stays 0, so a timed mode would count it as past its limit at once.
    helper->searchmode = UNTIMEDSEARCH;
    helper->searchage = caller.searchage;
    helper->maxtime = caller.maxtime;
    helper->hashkey = caller.hashkey;
    helper->hashlock = caller.hashlock;
    helper->counts = caller.counts;
    helper->record = caller.record;
    helper->starttime = caller.starttime;
    helper->sharing = 1;
}

}  // namespace vorn
