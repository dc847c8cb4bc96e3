// The search driver.
#include "search/driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "db/lookup.h"
#include "log/console.h"
#include "log/log.h"
#include "platform/platform.h"
#include "search/analysis.h"
#include "search/databaseroot.h"
#include "search/deepen.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchstate.h"
#include "search/timeman.h"

namespace vorn {
namespace {

// A value beyond this after the move claims a win (or, negated, a loss).
constexpr int CLAIMSCORE = 160;

// Appends to the status text without passing its size.
void appendstatus(char* statustext, const char* text) {
    if (!statustext) return;
    const size_t used = std::strlen(statustext);
    if (used + 1 < static_cast<size_t>(STATUSTEXTSIZE))
        std::snprintf(statustext + used, STATUSTEXTSIZE - used, "%s", text);
}

void setstatus(char* statustext, const char* text) {
    if (statustext) std::snprintf(statustext, STATUSTEXTSIZE, "%s", text);
}

void logstatus(std::FILE* log, const char* statustext) {
    if (statustext) logwrite(log, statustext);
}

// The history entries 1..10 move down to 0..9; entry 10 becomes the new one.
void pushhistory(uint32_t key, int flag) {
    std::memmove(&sharedsearch.gamehistory[0], &sharedsearch.gamehistory[1], 10 * sizeof(gamehistoryentry));
    sharedsearch.gamehistory[10] = gamehistoryentry{key, flag};
}

bool samemen(const position& a, const position& b) { return a.blackmen == b.blackmen && a.whitemen == b.whitemen; }

// The position after the only capture, or false when there is not exactly one.
bool singlecapture(position& q) {
    movelist list;
    if (generatecaptures(q, list, NOHASHMOVE) != 1) return false;
    makemove(q, list.moves[0]);
    return true;
}

}  // namespace

bool forcedroot(const position& p) {
    movelist list;
    const int n = generatecaptures(p, list, NOHASHMOVE);
    if (n == 1) return true;
    if (n != 2) return false;
    position lines[2] = {aftermove(p, list.moves[0]), aftermove(p, list.moves[1])};
    for (position& q : lines) {
        for (int ply = 0; ply < 3; ++ply) {
            if (!singlecapture(q)) return false;
        }
    }
    return lines[0].blackmen == lines[1].blackmen && lines[0].blackkings == lines[1].blackkings &&
           lines[0].whitemen == lines[1].whitemen && lines[0].whitekings == lines[1].whitekings;
}

namespace {

// Called before the engine is initialised, the driver initialises it
// itself; without the interface's initialiser, or when even the smallest
// table cannot be had, there is nothing to search with.
bool readytosearch(char* statustext) {
    if (!sharedsearch.initialised && sharedsearch.hooks.initialise) {
        consoleprintf("\ninitializing Vorn");
        sharedsearch.hooks.initialise(statustext, statustext ? STATUSTEXTSIZE : 0);
    }
    if (sharedsearch.initialised) return true;
    setstatus(statustext, "Vorn is not initialized");
    return false;
}

// The game history before the search: a new game keeps only the last
// position seen; a root that is not the position the history ends with is
// appended, irreversible when its men differ from those after the engine's
// last move (or when no side has kings). The game record follows the root
// too, and the search reads it.
void recordroot(searchinfo* si, const position& p, int info) {
    followposition(sharedsearch.record, p, (info & INFO_NEWGAME) != 0);
    si->record = &sharedsearch.record;
    if (info & INFO_NEWGAME) {
        std::memset(sharedsearch.gamehistory, 0, 10 * sizeof(gamehistoryentry));
    } else if (sharedsearch.gamehistory[10].key != si->hashkey) {
        const bool nokings = (p.blackkings | p.whitekings) == 0;
        pushhistory(si->hashkey, (!samemen(p, sharedsearch.lastposition) || nokings) ? 1 : 0);
    }
}

// The book's move for the root, when the book is in use, knows the position
// and names a legal move; the book writes its own status text.
bool bookstep(const searchinfo* si, const position& p, std::FILE* log, move& bookmove) {
    const searchhooks& hooks = sharedsearch.hooks;
    if (!hooks.book || !hooks.bookmode || hooks.bookmode() == 0) return false;
    logwrite(log, "\nbook lookup");
    int value = 0, depth = 0, index = 0;
    const bool found = hooks.book(p, value, depth, index, si->statustext, log);
    logwrite(log, found ? "...success" : "...not found");
    bool usebook = false;
    if (found) {
        movelist generated;
        int n = generatecaptures(p, generated, 0);
        if (n == 0) n = generatemoves(nullptr, p, generated, 0, 0);
        if (index >= 0 && index < n && depth >= 0) {
            usebook = true;
            bookmove = generated.moves[index];
        }
    }
    if (!usebook && si->statustext) {
        std::snprintf(si->statustext, STATUSTEXTSIZE, "%X %X not found in book\n", si->hashkey, si->hashlock);
    }
    logstatus(log, si->statustext);
    return usebook;
}

// The driver's deepening: its state across iterations, for its rule.
struct movedeepening {
    const position* root;
    const movelist* rootlist;
    int rootmoves;
    bool forced;
    std::FILE* log;
    move* best;
    move previous;       // the best move of the last iteration that counts
    int previousvalue;
    searchresult previousresult;  // its status record (none before the first)
    bool hasprevious;
    bool interrupted;    // play-now was raised by the end of the last iteration
};

// An interrupt before the first move was searched leaves no best move; the
// first root move is legal and ordered best.
void keepfirstmove(const movedeepening& d) {
    if (ismovezero(*d.best) && d.rootmoves > 0) *d.best = d.rootlist->moves[0];
}

// The status record of an interrupted search is the previous iteration's;
// before any, the value played is 0.
void keepprevious(const movedeepening& d, searchinfo* si) {
    if (d.hasprevious) {
        si->result = d.previousresult;
    } else {
        si->result.value = d.previousvalue;
        si->result.bound = valuebound::exact;
    }
}

// The interrupted iteration is discarded: the previous one's move is played,
// with its value, and named in the status text.
void playinterrupted(movedeepening& d, searchinfo* si, iterationresult& done) {
    if (!ismovezero(d.previous)) *d.best = d.previous;
    keepfirstmove(d);
    done.value = d.previousvalue;
    char text[MOVETEXTSIZE] = "";
    if (!ismovezero(*d.best)) movetext(*d.best, *d.root, text);
    logwrite(d.log, text);
    if (si->statustext) {
        std::snprintf(si->statustext, STATUSTEXTSIZE, "interrupt: best %s value %i", text, done.value);
    }
}

// After each iteration: the soft time limits, an odd depth reached after
// shortening, a forced root, a decided value, the interrupt, the deepest
// iteration.
int nextmoveiteration(void* context, searchinfo* si, iterationresult& done) {
    movedeepening& d = *static_cast<movedeepening*>(context);
    // Whether this iteration counts is decided once, here: a flag that comes
    // later leaves the iteration's move and value as they are, so that a
    // claim always belongs to the move it is made for.
    d.interrupted = readplaynow(si) != 0;
    logstatus(d.log, si->statustext);
    // The walk marks the line's entries for the next iteration.
    move line[LINEMOVES];
    pvline(si, *d.root, line, LINEMOVES);

    int plies = done.plies;
    const double elapsed = elapsedseconds(si);
    if (pastsoftstop(elapsed, si->maxtime)) return 0;
    if (plies % 2 == 0) return 0;
    if (pastsoftshort(elapsed, si->maxtime)) plies -= 1;
    if (d.forced) {
        done.value = 0;
        return 0;
    }
    if (decided(done.value)) return 0;
    if (d.interrupted) {
        playinterrupted(d, si, done);
        return 0;
    }
    d.previous = *d.best;
    d.previousvalue = done.value;
    d.previousresult = si->result;
    d.hasprevious = si->hasresult;
    plies += 2;
    return plies >= ITERATIONLIMIT ? 0 : plies;
}

// The search of the root by iterative deepening; the move goes to best. The
// root searches reorder the list: a fallback move is its first as it stands.
int deepenmove(searchinfo* si, const position& p, movelist& root, int rootmoves, std::FILE* log, move& best) {
    movedeepening d{&p, &root, rootmoves, forcedroot(p), log, &best, move{0, 0, 0, 0}, 0, searchresult{}, false, false};
    // The all-scores search probes the children, not the root, which the
    // helpers work on: it runs on the calling thread alone.
    if (!si->allscoresflag) starthelpers(si, p);
    const deepening how{si->allscoresflag ? allscoresiteration : mtditeration, nextmoveiteration, &d};
    int v = deepen(si, p, root, 1, best, how);
    stophelpers();
    // An interrupted iteration that a stop test ended counts no more than
    // one the interrupt ended: the previous iteration's move is played, with
    // that iteration's value.
    if (d.interrupted) {
        if (!ismovezero(d.previous)) best = d.previous;
        v = d.previousvalue;
        keepprevious(d, si);
    }
    keepfirstmove(d);
    return v;
}

// Plays the move on p and appends the position it leads to to the game
// history; returns its key.
uint32_t playmove(position& p, const move& best) {
    makemove(p, best);
    uint32_t key, lock;
    hashposition(p, key, lock);
    const int flag = samemen(p, sharedsearch.lastposition) ? 0 : 1;
    sharedsearch.lastposition = position{p.blackmen, p.blackkings, p.whitemen, p.whitekings, 0};
    pushhistory(key, flag);
    recordmove(sharedsearch.record, p);
    return key;
}

// The claims after the move, first match wins. With no legal move the game
// is lost, whatever the history holds.
int claim(const searchinfo* si, const position& p, uint32_t key, int rootmoves, int v) {
    char* statustext = si->statustext;
    if (rootmoves > 0 && p.blackkings && p.whitekings) {
        int seen = 0;
        for (int i = 0; i <= 10; ++i) seen += sharedsearch.gamehistory[i].key == key;
        if (seen >= 2) {
            appendstatus(statustext, " Vorn claims repetition draw");
            return CLAIM_DRAW;
        }
    }
    if (!si->allscoresflag || rootmoves == 0) {
        if (rootmoves == 0) v = -WINSCORE;
        if (v > CLAIMSCORE) {
            appendstatus(statustext, " Vorn claims a win");
            return CLAIM_WIN;
        }
        if (v < -CLAIMSCORE) {
            appendstatus(statustext, " Vorn claims a loss");
            return CLAIM_LOSS;
        }
    }
    const piececount c = countpieces(p);
    const int b = c.bm + c.bk;
    const int w = c.wm + c.wk;
    if (b + w <= database.maxpieces && (b > w ? b : w) <= 4 && !hascapture(p)) {
        position flipped = p;
        flipped.color ^= 3;
        if (!hascapture(flipped) && dblookup(p, 0, c) == DB_DRAW) {
            appendstatus(statustext, " Vorn claims a database draw");
            return CLAIM_DRAW;
        }
    }
    return CLAIM_NONE;
}

}  // namespace

int searchdriver(searchinfo* si, position& p, double maxtime, char* statustext, int32_t* playnow, int info) {
    if (!readytosearch(statustext)) return CLAIM_NONE;
    maxtime = usablebudget(maxtime);
    std::FILE* log = openlog(false);

    sharedsearch.searchage = (sharedsearch.searchage + 1) % 4;
    // The flag is cleared by the caller when its call begins, before any
    // initialisation, so that an interrupt during a long initialisation
    // still makes the search move at once.
    makesearchinfo(si, p,
                   searchsetup{.playnow = playnow,
                               .statustext = statustext,
                               .searchmode = TIMEDSEARCH,
                               .searchage = sharedsearch.searchage,
                               .allscores = (info & INFO_ALLSCORES) != 0,
                               .maxtime = maxtime,
                               .hardlimit = movehardlimit(maxtime, info)});
    if (info & INFO_CLEARTABLE) clearhashtable();
    printboard(p, log);
    recordroot(si, p, info);

    move best{0, 0, 0, 0};
    const bool usebook = bookstep(si, p, log, best);
    movelist root;
    const int rootmoves = orderedmoves(p, root);
    startclock(si);
    int v = 0;
    if (!usebook && !databaserootmove(p, best, v, statustext)) v = deepenmove(si, p, root, rootmoves, log, best);

    const uint32_t key = playmove(p, best);
    closelog(log);
    return claim(si, p, key, rootmoves, v);
}

int fixeddepthsearch(searchinfo* si, const position& p, int plies, move& best) {
    makesearchinfo(si, p, searchsetup{.gamehistory = si->gamehistory, .searchmode = UNTIMEDSEARCH, .searchage = sharedsearch.searchage});
    movelist root;
    orderedmoves(p, root);
    best = move{0, 0, 0, 0};
    return analysissearch(si, p, root, searchlimits{.goal = searchgoal::depth, .plies = plies, .fixed = true}, best);
}

}  // namespace vorn
