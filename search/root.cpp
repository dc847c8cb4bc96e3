// The root searches: the first-level pass over the root list, the MTD(f)
// sequence of null-window probes, the all-scores search and the ordered root
// move list.
#include <cstdio>
#include <cstring>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "platform/platform.h"
#include "search/deepen.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchlists.h"
#include "search/searchstate.h"
#include "search/timeman.h"

namespace vorn {
namespace {

// Needs both an installed listener and a status buffer in si, so a search whose statustext is null
// reports nothing.
void tellstatus(const searchinfo* si) {
    const searchhooks& hooks = sharedsearch.hooks;
    if (hooks.listener && si->statustext) hooks.listener(si->statustext, hooks.listenercontext);
}

// The status line of each probe of the root's MTD(f) sequence.
struct probestatus {
    // Borrowed, not copied: mtdsearch points it at its own argument, so the position must stay
    // alive for the whole probe sequence.
    const position* root;
    int depth;
    double seconds;
    char valuetext[32];
    char pv[PVTEXTSIZE];
};

// Called back by mtdsequence with the probestatus of mtdsearch as context. A null-window probe
// yields only a bound, and the text says which side: with beta 12, a value of 9 prints "value<12"
// and a value of 12 or more prints "value>11".
bool writeprobestatus(void* context, searchinfo* si, const mtdprobe& probe) {
    probestatus* s = static_cast<probestatus*>(context);
    if (probe.value < probe.beta) {
        std::snprintf(s->valuetext, sizeof s->valuetext, "value<%i", probe.beta);
    } else {
        std::snprintf(s->valuetext, sizeof s->valuetext, "value>%i", probe.beta - 1);
    }
    // The time and the line stay in the context, because mtdsearch prints them again beside the
    // final value.
    s->seconds = elapsedseconds(si);
    pvtext(si, *s->root, s->pv);
    infoline(si->statustext, s->depth, s->seconds, s->valuetext, s->pv, *si);
    tellstatus(si);
    return true;
}

}  // namespace

int rootcount(const movelist& list) {
    // The MAXMOVES test comes first: a full list has no room for a terminator, and reading on
    // would leave the array.
    int n = 0;
    while (n < MAXMOVES && !ismovezero(list.moves[n])) ++n;
    return n;
}

int firstlevel(searchinfo* si, const position& root, movelist& list, int depth, int alpha, int beta, move& best) {
    // This 0 is not a score, and best is left unwritten; a caller tells it from a drawn value only
    // by the play-now state.
    if (readplaynow(si)) return 0;
    si->nodes++;
    const int n = rootcount(list);
    if (n == 0) return si->ply - WINSCORE;
    announceprobe(si, list, depth, beta);

    const uint32_t savedkey = si->hashkey;
    const uint32_t savedlock = si->hashlock;
    const piececount savedcounts = si->counts;
    const int ply = si->ply;
    best = list.moves[0];
    int bestvalue = -WINSCORE;
    int threshold = alpha;
    // When no move gets above alpha this stays 0, so the list keeps its order and best stays its
    // first move.
    int bestindex = 0;
    uint32_t killer = 0;
    bool interrupted = false;

    for (int j = 0; j < n; ++j) {
        const move& m = list.moves[j];
        const position child = aftermove(root, m);
        si->counts = countpieces(child);
        si->ply = ply + 1;
        hashmove(m, si->hashkey, si->hashlock);
        // The child is at ply + 1, so this is the slot that recordchild would use (child ply +
        // 10).
        si->gamehistory[ply + 11] = gamehistoryentry{si->hashkey, irreversible(m) ? 1 : 0};
        int scratch = NOHASHMOVE;
        // The child's bound is -beta: the root fails high when v >= beta.
        const int v = -searchnode(si, child, depth - 4, -beta, &killer, &scratch, 0, 0, 0);
        // The context goes back before play-now is tested, so that leaving the loop early still
        // hands si back in the root's state.
        si->ply = ply;
        si->hashkey = savedkey;
        si->hashlock = savedlock;
        si->counts = savedcounts;
        if (readplaynow(si)) {
            // This move's value is meaningless; the best move so far stands.
            interrupted = true;
            break;
        }
        if (v > bestvalue) bestvalue = v;
        if (v >= beta) {
            bestindex = j;
            best = m;
            break;
        }
        // Reached only with a window wider than one point: at alpha 10 and beta 11 a value either
        // is at most 10 or has already cut off.
        if (v > threshold) {
            threshold = v;
            bestindex = j;
            best = m;
        }
    }

    // The moves ahead of the best one slide back a place: A B C D with index 2 becomes C A B D.
    // Only the moves are shifted, not list.values.
    if (bestindex > 0) {
        const move front = list.moves[bestindex];
        std::memmove(&list.moves[1], &list.moves[0], static_cast<size_t>(bestindex) * sizeof(move));
        list.moves[0] = front;
    }
    // Comes after the reordering, so a better move found before the interruption still leads the
    // list, but before the store, so a partial result never enters the table.
    if (interrupted) return 0;

    // The table keeps the best move as its index in the generated list.
    movelist generated;
    // The root list has been reordered, so its positions do not match the generator's; pvtext uses
    // the stored index on a freshly generated list.
    int count = searchcaptures(root, generated, 0);
    if (ply < MAXPLY) si->plycaptures[ply] = count;
    if (count == 0) count = searchsteps(&si->history, root, generated, 0, 0);
    int index = 0;
    while (index < count && !(generated.moves[index] == best)) ++index;
    if (hashtableallocated()) hashstore(si, root, bestvalue, alpha, depth, best, index);
    return bestvalue;
}

int mtdsearch(searchinfo* si, const position& p, movelist& list, int estimate, int depth, move& best) {
    probestatus status{&p, depth, 0, "", ""};
    const int g = mtdsequence(si, p, list, estimate, depth, best, writeprobestatus, &status);
    // The sequence has ended, so the value is now printed as exact; time and line are those of the
    // last probe reported.
    std::snprintf(status.valuetext, sizeof status.valuetext, "value=%i", g);
    infoline(si->statustext, depth, status.seconds, status.valuetext, status.pv, *si);
    tellstatus(si);
    return g;
}

// Gives each root move its own MTD(f) search, with the child position as root. The values live in
// sharedsearch and belong to the moves by index alone, so the list must keep its order between
// passes for the old values in parentheses to fit.
int allscoressearch(searchinfo* si, const position& p, movelist& list, int depth, move& best) {
    if (readplaynow(si)) return 0;
    const int n = rootcount(list);
    best = list.moves[0];
    int32_t* values = sharedsearch.allscoresvalues;
    const uint32_t savedkey = si->hashkey;
    const uint32_t savedlock = si->hashlock;
    const piececount savedcounts = si->counts;
    const int ply = si->ply;

    for (int j = 0; j < n; ++j) {
        const move& m = list.moves[j];
        const position child = aftermove(p, m);
        si->counts = countpieces(child);
        si->ply = ply + 1;
        hashmove(m, si->hashkey, si->hashlock);
        movelist childlist;
        orderedmoves(child, childlist);
        si->gamehistory[ply + 11] = gamehistoryentry{si->hashkey, irreversible(m) ? 1 : 0};
        // Here best receives the opponent's reply, not a root move; it is set properly after the
        // sort.
        const int v = -mtdsearch(si, child, childlist, 0, depth, best);
        si->ply = ply;
        si->hashkey = savedkey;
        si->hashlock = savedlock;
        si->counts = savedcounts;
        values[j] = v;

        // "d7  9-13: 12   ..." with the values of the previous pass in
        // parentheses for the moves not searched yet; cut to the status size.
        char line[STATUSTEXTSIZE];
        int used = std::snprintf(line, sizeof line, "d%i  ", depth / 4);
        // snprintf returns the length it wanted to write, so used can pass the buffer's end; the
        // loop test then stops before the remaining size would wrap round.
        for (int k = 0; k < n && used < static_cast<int>(sizeof line) - 1; ++k) {
            char text[MOVETEXTSIZE];
            movetext(list.moves[k], p, text);
            used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), k <= j ? "%s: %i   " : "%s:(%i)  ",
                                  text, values[k]);
        }
        if (si->statustext) std::snprintf(si->statustext, STATUSTEXTSIZE, "%s", line);
        tellstatus(si);
    }

    // Highest value first; equal values keep their order.
    for (int pass = 0; pass < n; ++pass) {
        for (int k = 0; k + 1 < n; ++k) {
            if (values[k + 1] > values[k]) {
                // Value and move change places together, or the next pass would show values beside
                // the wrong moves.
                std::swap(values[k], values[k + 1]);
                std::swap(list.moves[k], list.moves[k + 1]);
            }
        }
    }
    best = list.moves[0];
    // A completion flag; the scores themselves are in sharedsearch.allscoresvalues.
    return 1;
}

int orderedmoves(const position& p, movelist& list) {
    int n = searchcaptures(p, list, NOHASHMOVE);
    // Steps are generated only when there is no capture, since capturing is compulsory.
    if (n == 0) n = searchsteps(nullptr, p, list, NOHASHMOVE, 0);
    // An empty list still gets its terminator: the root searches read a list
    // up to the first all-zero record.
    if (n == 0) {
        list.moves[0] = move{0, 0, 0, 0};
        return 0;
    }
    // Selection sort, highest ordering value first. Equal values may change order: A5 B5 C9
    // becomes C9 B5 A5, as the swap sends A to the back.
    for (int i = 0; i < n; ++i) {
        int top = -WINSCORE;
        int at = i;
        for (int j = i; j < n; ++j) {
            if (list.values[j] > top) {
                top = list.values[j];
                at = j;
            }
        }
        std::swap(list.moves[i], list.moves[at]);
        std::swap(list.values[i], list.values[at]);
    }
    // A list of exactly MAXMOVES goes without the terminator; rootcount stops at that limit by
    // itself.
    if (n < MAXMOVES) list.moves[n] = move{0, 0, 0, 0};
    return n;
}

}  // namespace vorn
