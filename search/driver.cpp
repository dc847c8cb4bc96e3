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
#include "log/log.h"
#include "platform/platform.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchstate.h"

namespace vorn {
namespace {

constexpr double SOFTSTOP = 0.57;   // no new iteration after this share of maxtime
constexpr double SOFTSHORT = 0.38;  // after this share the next iteration is one ply deeper only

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
    std::memmove(&engine.gamehistory[0], &engine.gamehistory[1], 10 * sizeof(gamehistoryentry));
    engine.gamehistory[10] = gamehistoryentry{key, flag};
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

int searchdriver(searchinfo* si, position& p, double maxtime, char* statustext, int32_t* playnow, int info) {
    // Called before the engine is initialised, the driver initialises it
    // itself; without the interface's initialiser, or when even the smallest
    // table cannot be had, there is nothing to search with and the position
    // stays.
    if (!engine.initialised && engine.initialise) {
        std::printf("\ninitializing Vorn");
        std::fflush(stdout);
        engine.initialise(statustext, statustext ? STATUSTEXTSIZE : 0);
    }
    if (!engine.initialised) {
        setstatus(statustext, "Vorn is not initialized");
        return CLAIM_NONE;
    }
    // A budget that is not a number or negative would never end the
    // deepening; it counts as no time at all (one iteration).
    if (!(maxtime >= 0)) maxtime = 0;

    std::FILE* log = openlog(false);

    *si = searchinfo{};
    si->gamehistory = engine.gamehistory;
    engine.searchage = (engine.searchage + 1) % 4;
    si->searchage = engine.searchage;
    // The flag is cleared by the caller when its call begins, before any
    // initialisation, so that an interrupt during a long initialisation
    // still makes the search move at once.
    si->playnow = playnow;

    si->statustext = statustext;
    si->maxtime = maxtime;
    si->searchmode = 0;
    si->hardlimit = 2.5 * maxtime;
    if (info & INFO_HARDISMAXTIME) si->hardlimit = maxtime;
    if (info & INFO_HARDTENTIMES) si->hardlimit = 10 * maxtime;
    if (info & INFO_ALLSCORES) si->allscoresflag = 1;
    if (info & INFO_CLEARTABLE) clearhashtable();

    printboard(p, log);
    si->counts = countpieces(p);
    hashposition(p, si->hashkey, si->hashlock);

    // The game history: a new game keeps only the last position seen.
    if (info & INFO_NEWGAME) {
        std::memset(engine.gamehistory, 0, 10 * sizeof(gamehistoryentry));
    } else if (engine.gamehistory[10].key != si->hashkey) {
        const bool nokings = (p.blackkings | p.whitekings) == 0;
        pushhistory(si->hashkey, (!samemen(p, engine.lastposition) || nokings) ? 1 : 0);
    }

    movelist generated;
    bool usebook = false;
    move bookmove{};
    if (engine.book && engine.bookmode && engine.bookmode() != 0) {
        logwrite(log, "\nbook lookup");
        int value = 0, depth = 0, index = 0;
        const bool found = engine.book(p, value, depth, index, statustext, log);
        logwrite(log, found ? "...success" : "...not found");
        if (found) {
            int n = generatecaptures(p, generated, 0);
            if (n == 0) n = generatemoves(nullptr, p, generated, 0, 0);
            if (index >= 0 && index < n && depth >= 0) {
                usebook = true;
                bookmove = generated.moves[index];
            }
        }
        if (!usebook && statustext) {
            std::snprintf(statustext, STATUSTEXTSIZE, "%X %X not found in book\n", si->hashkey, si->hashlock);
        }
        logstatus(log, statustext);
    }

    const bool forced = forcedroot(p);
    movelist root;
    const int rootmoves = orderedmoves(p, root);
    si->starttime = platform::milliseconds();
    move best{0, 0, 0, 0};
    move previous{0, 0, 0, 0};
    int v = 0;
    int previousvalue = 0;

    if (usebook) {
        best = bookmove;
    } else {
        // The all-scores search probes the children, not the root, which
        // the helpers work on: it runs on the calling thread alone.
        if (!si->allscoresflag) starthelpers(si, p);
        int g = 0;
        bool interrupted = false;
        for (int d = 1;;) {
            si->leaves = 0;
            si->leafplies = 0;
            si->iteration = d;
            if (si->allscoresflag) {
                v = allscoressearch(si, p, root, 4 * d, best);
            } else {
                v = mtdsearch(si, p, root, g, 4 * d, best);
                g = v;
            }
            // Whether this iteration counts is decided once, here: a flag
            // that comes later leaves the iteration's move and value as they
            // are, so that a claim always belongs to the move it is made for.
            interrupted = readplaynow(si) != 0;
            logstatus(log, statustext);
            char pv[PVTEXTSIZE];
            pvtext(si, p, pv);

            const double elapsed = (platform::milliseconds() - si->starttime) / 1000.0;
            if (elapsed > SOFTSTOP * maxtime) break;
            if (d % 2 == 0) break;
            if (elapsed > SOFTSHORT * maxtime) d -= 1;
            if (forced) {
                v = 0;
                break;
            }
            if (std::abs(v) > 1900) break;

            if (interrupted) {
                // The interrupted iteration is discarded. Before any iteration
                // finished there is no earlier move: keep the interrupted
                // one's best so far.
                if (!ismovezero(previous)) best = previous;
                // Raised before the first root move was searched: the first
                // root move is played, and named.
                if (ismovezero(best) && rootmoves > 0) best = root.moves[0];
                v = previousvalue;
                char text[MOVETEXTSIZE] = "";
                if (!ismovezero(best)) movetext(best, p, text);
                logwrite(log, text);
                if (statustext) std::snprintf(statustext, STATUSTEXTSIZE, "interrupt: best %s value %i", text, v);
                break;
            }

            previous = best;
            previousvalue = v;
            d += 2;
            if (d >= 99) break;
        }
        stophelpers();
        // An interrupted iteration that a stop test ended counts no more
        // than one the interrupt ended: the previous iteration's move is
        // played, with that iteration's value.
        if (interrupted) {
            if (!ismovezero(previous)) best = previous;
            v = previousvalue;
        }
        // An interrupt before the first move was searched leaves no best
        // move; the first root move is legal and ordered best.
        if (ismovezero(best) && rootmoves > 0) best = root.moves[0];
    }

    makemove(p, best);
    uint32_t key, lock;
    hashposition(p, key, lock);
    const int flag = samemen(p, engine.lastposition) ? 0 : 1;
    engine.lastposition = position{p.blackmen, p.blackkings, p.whitemen, p.whitekings, 0};
    pushhistory(key, flag);
    closelog(log);

    // The claims, first match wins. With no legal move the game is lost,
    // whatever the history holds.
    if (rootmoves > 0 && p.blackkings && p.whitekings) {
        int seen = 0;
        for (int i = 0; i <= 10; ++i) seen += engine.gamehistory[i].key == key;
        if (seen >= 2) {
            appendstatus(statustext, " Vorn claims repetition draw");
            return CLAIM_DRAW;
        }
    }
    if (!si->allscoresflag || rootmoves == 0) {
        if (rootmoves == 0) v = -WINSCORE;
        if (v > 160) {
            appendstatus(statustext, " Vorn claims a win");
            return CLAIM_WIN;
        }
        if (v < -160) {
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

int fixeddepthsearch(searchinfo* si, const position& p, int plies, move& best) {
    gamehistoryentry* history = si->gamehistory;
    *si = searchinfo{};
    si->gamehistory = history;
    si->searchmode = 1;
    si->searchage = engine.searchage;
    si->counts = countpieces(p);
    hashposition(p, si->hashkey, si->hashlock);
    si->starttime = platform::milliseconds();
    if (plies < 1) plies = 1;
    movelist root;
    orderedmoves(p, root);
    best = move{0, 0, 0, 0};
    starthelpers(si, p);
    int g = 0;
    for (int d = 1;; d += 2) {
        if (d > plies) d = plies;
        si->leaves = 0;
        si->leafplies = 0;
        g = mtdsearch(si, p, root, g, 4 * d, best);
        if (d >= plies || std::abs(g) > 1900) break;
    }
    stophelpers();
    return g;
}

}  // namespace vorn
