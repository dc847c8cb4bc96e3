// The factory of search records.
#include "search/searchinfo.h"

#include "board/hashkeys.h"
#include "platform/platform.h"
#include "search/searchstate.h"

namespace vorn {

void makesearchinfo(searchinfo* si, const position& p, const searchsetup& setup) {
    *si = searchinfo{};
    si->gamehistory = setup.gamehistory ? setup.gamehistory : engine.gamehistory;
    si->playnow = setup.playnow;
    si->statustext = setup.statustext;
    si->searchmode = setup.searchmode;
    si->searchage = setup.searchage;
    si->allscoresflag = setup.allscores ? 1 : 0;
    si->maxtime = setup.maxtime;
    si->hardlimit = setup.hardlimit;
    si->counts = countpieces(p);
    hashposition(p, si->hashkey, si->hashlock);
    si->starttime = platform::milliseconds();
}

searchinfo makesearchinfo(const position& p, const searchsetup& setup) {
    searchinfo si;
    makesearchinfo(&si, p, setup);
    return si;
}

}  // namespace vorn
