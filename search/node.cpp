// The null-window alpha-beta node search.
#include <algorithm>
#include <bit>
#include <climits>

#include "board/captures.h"
#include "board/directions.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "db/distancelookup.h"
#include "search/decidedrules.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/lateness.h"
#include "search/probcut.h"
#include "search/search.h"
#include "search/searchlists.h"
#include "search/searchoptions.h"
#include "search/timeman.h"

namespace vorn {
namespace {

constexpr uint32_t BLOCKEDBLACKKINGS = 0xf0000000;  // black kings on squares 29-32
constexpr uint32_t BLOCKEDBLACKMEN = 0x0e000000;    // black men on 25, 26, 27
constexpr uint32_t BLOCKEDBLACKPLUG = 1u << 24;     // any piece on 28
constexpr uint32_t BLOCKEDWHITEKINGS = 0x0000000f;
constexpr uint32_t BLOCKEDWHITEMEN = 0x00000070;
constexpr uint32_t BLOCKEDWHITEPLUG = 1u << 7;

}  // namespace

// The steps of searchnode below are forced inline, and searchnode inlines
// everything it calls that it can see (flatten): the steps have names, the
// compiled node stays one function, as fast as when it was written as one.

// A step that does not decide the node's value returns this.
constexpr int UNDECIDED = INT_MIN;

// What the node's steps find out and hand on to the later ones.
struct nodestate {
    int ply;
    int maxpieces;
    int value = WINSCORE;        // the static or database value; WINSCORE while not computed
    int bestindex = NOHASHMOVE;  // the table's best move, or the internal deepening's
    bool pv = false;             // the table marks the node as on the principal variation
    int total;                   // pieces on the board
    int n = 0;                   // moves generated
    bool capture = false;        // the side to move must capture
    bool threat = false;         // the opponent would have a capture
    bool dbflag = false;         // few enough pieces for the databases
    int adjusted;                // the depth after extensions and reductions
    int fardebt;                 // quarter plies taken away by reductions far from the bound
    int neardebt;                // and by reductions near it
    bool selective;              // late quiet moves are reduced (search/searchoptions.h)
    uint32_t countermove = 0;    // selective: the counter move's signature, 0 for none
};

// The clock is read, and the node count published, only every
// NODESPERCHECK nodes; past the hard limit a timed search raises play-now.
[[gnu::always_inline]] static inline void countnode(searchinfo* si) {
    if ((si->nodes & (NODESPERCHECK - 1)) == 0) {
        publishnodes(si);
        if (si->searchmode == 0 && pasthardlimit(si)) writeplaynow(si, 1);
    }
    si->nodes++;
}

// The table's entry gives the best move and the pv mark, and its value
// when it was searched deep enough and its bound settles the node.
[[gnu::always_inline]] static inline int probetable(const searchinfo* si, const position& p, int depth, int beta,
                                                    int iid, nodestate& s) {
    if (depth < 0 || iid || !hashtableallocated()) return UNDECIDED;
    hashentry e;
    if (!probehash(si->hashkey, si->hashlock, p.color, e)) return UNDECIDED;
    const uint32_t d = e.data;
    s.bestindex = entrybest(d);
    s.pv = entrypv(d);
    if (entrydepth(d) >= depth) {
        const int v = entryvalue(d);
        if (entryupper(d) ? v <= beta : v > beta) return v;
    }
    return UNDECIDED;
}

// A repetition needs kings on both sides; men never move back, so the
// search stops at the first irreversible entry. Entry ply + 10 is this
// node; the entries two, four, ... plies earlier have the same side to move.
[[gnu::always_inline]] static inline bool repeated(const searchinfo* si, const piececount& c, const nodestate& s) {
    if (c.bk == 0 || c.wk == 0) return false;
    for (int i = s.ply + 8; i >= 0; i -= 2) {
        if (si->gamehistory[i].irreversible) return false;
        if (si->gamehistory[i].key == si->hashkey) return true;
    }
    return false;
}

// A deep node without a table move searches itself shallower first, for
// the best move to try first.
[[gnu::always_inline]] static inline void deepeninternally(searchinfo* si, const position& p, int depth, int beta,
                                                           uint32_t* parentkiller, nodestate& s) {
    if (depth > 24 && s.bestindex == NOHASHMOVE && s.total > s.maxpieces) {
        int found = s.bestindex;
        searchnode(si, p, depth - 16, beta, parentkiller, &found, s.fardebt, s.neardebt, 1);
        s.bestindex = found;
    }
}

// Captures are compulsory, so they are generated at once when there is
// one; without, whether the opponent would have one is the threat.
[[gnu::always_inline]] static inline void generatefirstcaptures(searchinfo* si, const position& p, movelist& list,
                                                                nodestate& s) {
    s.capture = hascapture(p) != 0;
    if (s.capture) {
        s.n = searchcaptures(p, list, s.bestindex);
    } else {
        position flipped = p;
        flipped.color ^= 3;
        s.threat = hascapture(flipped) != 0;
    }
    si->plycaptures[s.ply] = s.n;
}

// With few pieces, and no capture pending on either side, the databases
// may know the result: a draw ends the node, a win or a loss ends it when
// its value settles the bound and otherwise becomes the node's value.
[[gnu::always_inline]] static inline int probedatabase(searchinfo* si, const position& p, const piececount& c,
                                                       int depth, int beta, nodestate& s) {
    if (s.total > s.maxpieces || std::max(c.bm + c.bk, c.wm + c.wk) > 4) return UNDECIDED;
    s.dbflag = true;
    if (s.capture || s.threat) return UNDECIDED;
    const int r = dblookup(p, depth < 20 && !s.pv, c);
    if (r == DB_NOTCACHED) {
        si->dbnotcached++;
        return UNDECIDED;
    }
    if (r == DB_UNKNOWN) return UNDECIDED;
    si->dbhits++;
    if (r == DB_DRAW) return 0;
    if (drawnbyrules(si, p, s.ply, r, depth < 20 && !s.pv)) return 0;
    if (r == DB_WIN) {
        if (beta < 300) return 400;
        const int v = dbwinvalue(p, c) - dbdistancecost(p, depth < 20 && !s.pv);
        if (v > beta) return v;
        s.value = v;
    } else if (r == DB_LOSS) {
        if (beta > -300) return -400;
        position flipped = p;
        flipped.color ^= 3;
        const int v = dbdistancecost(p, depth < 20 && !s.pv) - dbwinvalue(flipped, c);
        if (v <= beta) return v;
        s.value = v;
    }
    return UNDECIDED;
}

// Kings shut in behind their own men, which the static value misjudges.
[[gnu::always_inline]] static inline bool blockedkings(const position& p) {
    return (p.blackkings == BLOCKEDBLACKKINGS && (p.blackmen & BLOCKEDBLACKMEN) == BLOCKEDBLACKMEN &&
            (occupied(p) & BLOCKEDBLACKPLUG)) ||
           (p.whitekings == BLOCKEDWHITEKINGS && (p.whitemen & BLOCKEDWHITEMEN) == BLOCKEDWHITEMEN &&
            (occupied(p) & BLOCKEDWHITEPLUG));
}

// The depth of the node: a pv node goes half a ply deeper; a quiet node
// off the pv and the databases is evaluated, and the distance of its value
// from the bound reduces the depth, the reductions kept as debts that a
// node close to the bound pays back.
[[gnu::always_inline]] static inline void adjustdepth(const position& p, const piececount& c, int depth, int beta,
                                                      nodestate& s) {
    s.adjusted = s.pv ? depth + 2 : depth;
    if (s.capture || s.pv || s.dbflag) return;
    s.value = evaluation(p, c, beta, s.threat ? 1 : 0, s.maxpieces);
    const int distance = s.value <= beta ? beta - s.value : s.value - beta - 1;
    if (blockedkings(p)) {
        s.adjusted += 2;
    } else if (distance <= 100) {
        // Close to the bound: pay back what reductions above took away.
        s.adjusted += s.fardebt;
        s.fardebt = 0;
        if (distance <= 30) {
            s.adjusted += s.neardebt;
            s.neardebt = 0;
        } else {
            const int r = distance / 16;
            s.neardebt += r;
            s.adjusted -= r;
        }
    } else {
        const int r = std::min(distance, 144) / 12;
        s.fardebt += r;
        s.adjusted -= r;
    }
}

// A quiet node far enough above the bound is cut at once, and a node past
// its depth is a leaf: the static value when it settles the bound, else
// the quiescence search. Men that have no safe step left are not pruned.
[[gnu::always_inline]] static inline int prune(searchinfo* si, const position& p, const piececount& c, int depth,
                                               int beta, int iid, nodestate& s) {
    const int safe = (!s.capture && (p.blackkings | p.whitekings) == 0 && s.value > beta) ? safemoves(p) : 16;

    if (!s.capture && !s.threat && s.value != WINSCORE && !iid && !s.pv && safe > 2 && depth < 40 &&
        s.value - (2 * std::max(depth, 0) + 40) > beta) {
        return s.value;
    }

    if (s.adjusted > 0 || safe <= 2 || s.capture || iid) return UNDECIDED;
    if (!s.threat) {
        si->maxply = std::max(si->maxply, s.ply);
        si->leaves++;
        si->leafplies += static_cast<uint32_t>(s.ply);
        if (s.value == WINSCORE) s.value = evaluation(p, c, beta, 0, s.maxpieces);
        if (s.value > beta || s.value < beta - 150) return s.value;
        return std::max(s.value, quiescence(si, p, beta, beta + 1));
    }
    if (!s.dbflag) {
        if (s.value == WINSCORE) s.value = evaluation(p, c, beta, 1, s.maxpieces);
        if (s.value > beta + 201 || s.value < beta - 60) {
            si->leaves++;
            si->leafplies += static_cast<uint32_t>(s.ply);
            return s.value;
        }
    }
    return UNDECIDED;
}

// The selective search orders the counter move of the last move after the
// table's move and the killer.
[[gnu::always_inline]] static inline void ordercountermove(const searchinfo* si, const position& p, movelist& list,
                                                           uint32_t killer, nodestate& s) {
    if (s.capture || s.ply < 1) return;
    s.countermove = countermoves::replyto(si->countermoves, p, si->plymoves[s.ply]);
    countermoves::order(list, s.n, p.color, s.countermove, killer);
}

// A quiet move that refuted the window becomes the counter move of the
// move that led here.
[[gnu::always_inline]] static inline void notecountermove(searchinfo* si, const position& p, int beta, int max,
                                                          const movelist& list, int bestpick, const nodestate& s) {
    if (!s.selective || s.capture || max <= beta || s.ply < 1) return;
    countermoves::note(si->countermoves, p, si->plymoves[s.ply], signature(list.moves[bestpick], p.color));
}

// A lone move is extended, except a lone capture after a quiet move.
[[gnu::always_inline]] static inline void extendlonemove(const searchinfo* si, nodestate& s) {
    const int ply = s.ply;
    if (s.n == 1 && (si->plycaptures[ply] == 0 || (ply > 0 && si->plycaptures[ply - 1] != 0))) s.adjusted += 2;
}

// The selective search's extensions stop at this ply, so that extended
// lines cannot run on to the end of the plies.
constexpr int EXTENSIONMAXPLY = 64;

// The selective search extends a lone quiet move by LONEMOVEEXTRA more.
constexpr int LONEMOVEEXTRA = 2;
[[gnu::always_inline]] static inline void extendforced(nodestate& s) {
    if (s.n == 1 && !s.capture && s.ply < EXTENSIONMAXPLY) s.adjusted += LONEMOVEEXTRA;
}

// The selective search extends a man's step onto the crowning row by
// CROWNINGEXTENSION.
constexpr int CROWNINGEXTENSION = 2;
[[gnu::always_inline]] static inline int crowningextension(const position& p, const move& m, const nodestate& s) {
    if (s.capture || s.ply >= EXTENSIONMAXPLY || !lateness::crowns(m, p.color)) return 0;
    return CROWNINGEXTENSION;
}

// Enhanced transposition cutoff: a child already known to be bad enough
// for the opponent refutes this node without a search.
[[gnu::always_inline]] static inline int transpositioncutoff(const position& p, int beta, const movelist& list,
                                                             const nodecontext& node, const nodestate& s,
                                                             int* bestindexout) {
    if (s.adjusted <= 8 || !hashtableallocated()) return UNDECIDED;
    const int n = s.n;
    int best = -WINSCORE;
    int bi = -1;
    const int childcolor = p.color ^ 3;
    // The children's buckets are asked for all at once, so that their
    // memory reads overlap instead of following one another.
    uint32_t keys[MAXMOVES];
    uint32_t locks[MAXMOVES];
    for (int i = 0; i < n; ++i) {
        keys[i] = node.hashkey;
        locks[i] = node.hashlock;
        hashmove(list.moves[i], keys[i], locks[i]);
        prefetchbucket(keys[i]);
    }
    for (int i = 0; i < n; ++i) {
        hashentry e;
        if (probehash(keys[i], locks[i], childcolor, e)) {
            const uint32_t d = e.data;
            if (entrydepth(d) >= s.adjusted - 4 && entryupper(d) && -entryvalue(d) > best) {
                best = -entryvalue(d);
                bi = i;
            }
        }
    }
    if (best <= beta) return UNDECIDED;
    *bestindexout = bi;
    return best;
}

// The largest ordering value not yet tried; ties go to the lowest index.
[[gnu::always_inline]] static inline int takebest(movelist& list, int n) {
    int pick = 0;
    int32_t top = INT32_MIN;
    for (int j = 0; j < n; ++j) {
        const int32_t value = list.values[j];
        // Branch-free: the comparisons follow no pattern.
        const bool higher = value > top;
        top = higher ? value : top;
        pick = higher ? j : pick;
    }
    list.values[pick] = INT32_MIN;
    return pick;
}

// The child that move pick leads to, searched with the node's depth less
// the reduction and with its debts; its value from this node's side.
[[gnu::always_inline]] static inline int searchchild(searchinfo* si, const position& p, int beta, const movelist& list,
                                                     int pick, const nodecontext& node, const nodestate& s,
                                                     uint32_t* killer, int* scratch, int reduction = 0) {
    const move& m = list.moves[pick];
    enterchild(si, node, m, p.color);
    const int v = -searchnode(si, aftermove(p, m), s.adjusted - 4 - reduction, -beta - 1, killer, scratch, s.fardebt,
                              s.neardebt, 0);
    leavechild(si, node);
    return v;
}

// The selective search's reduction of move m, of order `order` here
// (search/lateness.h): by its place, the depth, and how sure the order is.
[[gnu::always_inline]] static inline int selectivereduction(const searchinfo* si, const position& p, const move& m,
                                                            int order, const nodestate& s) {
    const int r = latemovereduction(p, m, order, s.adjusted, s.capture, s.threat);
    return orderedreduction(r, si->history, p, m, orderhints{s.pv, s.countermove}, s.adjusted);
}

// The selective search's child: a late quiet move is first searched
// shallower, and again at the full depth when it beats the bound all the same.
[[gnu::always_inline]] static inline int searchlatechild(searchinfo* si, const position& p, int beta,
                                                         const movelist& list, int pick, int order,
                                                         const nodecontext& node, const nodestate& s,
                                                         uint32_t* killer, int* scratch) {
    if (!s.selective) return searchchild(si, p, beta, list, pick, node, s, killer, scratch);
    const int reduction = selectivereduction(si, p, list.moves[pick], order, s);
    if (reduction > 0) {
        const int v = searchchild(si, p, beta, list, pick, node, s, killer, scratch, reduction);
        if (v <= beta) return v;
    }
    return searchchild(si, p, beta, list, pick, node, s, killer, scratch, -crowningextension(p, list.moves[pick], s));
}

// The selective search's cut-off test (search/probcut.h): the first few
// moves by order, searched shallower against the raised bound. Returns the
// value of the move that beat it, with its index, or UNDECIDED.
[[gnu::always_inline]] static inline int probcut(searchinfo* si, const position& p, int beta, const movelist& list,
                                                 const nodecontext& node, const nodestate& s, int* bestindexout) {
    if (!s.selective || !probcutapplies(s.adjusted, s.value, beta, s.capture, s.threat, s.pv, s.dbflag)) {
        return UNDECIDED;
    }
    const int raised = beta + PROBCUTMARGIN;
    movelist order;
    for (int i = 0; i < s.n; ++i) order.values[i] = list.values[i];
    uint32_t killer = 0;
    int scratch = NOHASHMOVE;
    for (int i = 0; i < s.n && i < PROBCUTMOVES; ++i) {
        const int pick = takebest(order, s.n);
        const move& m = list.moves[pick];
        enterchild(si, node, m, p.color);
        const int v = -searchnode(si, aftermove(p, m), s.adjusted - 4 - PROBCUTREDUCTION, -raised - 1, &killer,
                                  &scratch, s.fardebt, s.neardebt, 0);
        leavechild(si, node);
        if (readplaynow(si)) return UNDECIDED;
        if (v > raised) {
            *bestindexout = pick;
            return v;
        }
    }
    return UNDECIDED;
}

// The selective search's cut-off test at the low side (search/probcut.h):
// the node searched shallower against the lowered bound. Returns its value
// when it fails low there, or UNDECIDED.
[[gnu::always_inline]] static inline int probcutlow(searchinfo* si, const position& p, int beta,
                                                    uint32_t* parentkiller, const nodestate& s) {
    if (!s.selective || !probcutlowapplies(s.adjusted, s.value, beta, s.capture, s.threat, s.pv, s.dbflag)) {
        return UNDECIDED;
    }
    const int lowered = beta - PROBCUTLOWMARGIN;
    int found = NOHASHMOVE;
    const int v = searchnode(si, p, s.adjusted - PROBCUTREDUCTION, lowered, parentkiller, &found, s.fardebt,
                             s.neardebt, 0);
    if (readplaynow(si)) return UNDECIDED;
    return v <= lowered ? v : UNDECIDED;
}

// The moves, best ordering value first, until one fails high. Returns the
// best value; the move that cut (or the first tried) goes to bestpick.
[[gnu::always_inline]] static inline int searchmoves(searchinfo* si, const position& p, int beta, movelist& list,
                                                     const nodecontext& node, const nodestate& s, int& bestpick) {
    const int n = s.n;
    int max = -WINSCORE;
    uint32_t killer = 0;
    int scratch = NOHASHMOVE;
    // With helper threads, a deep node is marked while it is searched, and a
    // move (not the first) whose child another thread is searching waits
    // until the other moves are done: by then its value is mostly in the
    // table, and the threads spread over the tree instead of following one
    // another.
    const bool sharing = si->sharing && s.adjusted >= SHAREDEPTH;
    int deferred[MAXMOVES];
    int deferredorder[MAXMOVES];
    int ndeferred = 0;
    bool cut = false;
    // The move after the one being searched is chosen ahead, so that its
    // child's bucket (and busy slot) is on its way while this child is
    // searched; the busy test then reads the child's key from here.
    const bool prefetch = s.adjusted - 4 >= 0 && hashtableallocated();
    int next = takebest(list, n);
    bestpick = next;
    uint32_t nextkey = 0;
    uint32_t nextlock = 0;
    if (sharing) markbusy(node.hashkey, node.hashlock);
    for (int i = 0; i < n; ++i) {
        const int pick = next;
        const uint32_t pickkey = nextkey;
        const uint32_t picklock = nextlock;
        if (i + 1 < n) {
            next = takebest(list, n);
            if (prefetch || sharing) {
                nextkey = node.hashkey;
                nextlock = node.hashlock;
                hashmove(list.moves[next], nextkey, nextlock);
                if (prefetch) prefetchbucket(nextkey);
                if (sharing) prefetchbusyslot(nextkey);
            }
        }

        if (sharing && i > 0 && childbusy(pickkey, picklock)) {
            deferred[ndeferred] = pick;
            deferredorder[ndeferred++] = i;
            continue;
        }
        const int v = searchlatechild(si, p, beta, list, pick, i, node, s, &killer, &scratch);
        if (v > max) max = v;
        if (max > beta) {
            bestpick = pick;
            si->cutoffs++;
            if (i == 0) si->firstcutoffs++;
            cut = true;
            break;
        }
    }
    for (int k = 0; k < ndeferred && !cut; ++k) {
        const int pick = deferred[k];
        const int v = searchlatechild(si, p, beta, list, pick, deferredorder[k], node, s, &killer, &scratch);
        if (v > max) max = v;
        if (max > beta) {
            bestpick = pick;
            si->cutoffs++;
            cut = true;
        }
    }
    if (sharing) unmarkbusy(node.hashkey, node.hashlock);
    return max;
}

// The node's result goes to the table (at a non-negative depth) and its
// best move to the parent's killer slot.
[[gnu::always_inline]] static inline void storeresult(searchinfo* si, const position& p, int depth, int beta,
                                                      const movelist& list, int max, int bestpick,
                                                      uint32_t* parentkiller, int* bestindexout) {
    *bestindexout = bestpick;
    if (depth >= 0 && hashtableallocated()) hashstore(si, p, max, beta, depth, list.moves[bestpick], bestpick);
    *parentkiller = signature(list.moves[bestpick], p.color);
}

[[gnu::flatten]] int searchnode(searchinfo* si, const position& p, int depth, int beta, uint32_t* parentkiller,
                                int* bestindexout, int fardebt, int neardebt, int iid) {
    countnode(si);
    int score;
    if (nopieces(p, si->ply, score)) return score;
    if (readplaynow(si)) return 0;

    nodestate s;
    s.ply = si->ply;
    s.maxpieces = database.maxpieces;
    s.fardebt = fardebt;
    s.neardebt = neardebt;
    s.selective = searchsetting() == SELECTIVESEARCH;
    if (s.ply >= MAXPLY) {
        si->leaves++;
        si->leafplies += static_cast<uint32_t>(s.ply);
        return evaluation(p, si->counts, beta, 0, s.maxpieces);
    }

    if (const int v = probetable(si, p, depth, beta, iid, s); v != UNDECIDED) return v;
    const piececount c = si->counts;
    if (repeated(si, c, s)) return 0;
    s.total = c.bm + c.bk + c.wm + c.wk;
    deepeninternally(si, p, depth, beta, parentkiller, s);

    movelist list;
    generatefirstcaptures(si, p, list, s);
    if (const int v = probedatabase(si, p, c, depth, beta, s); v != UNDECIDED) return v;
    adjustdepth(p, c, depth, beta, s);
    if (const int v = prune(si, p, c, depth, beta, iid, s); v != UNDECIDED) return v;

    if (s.n == 0) s.n = searchsteps(&si->history, p, list, s.bestindex, *parentkiller);
    if (s.n == 0) return s.ply - WINSCORE;
    if (s.selective) ordercountermove(si, p, list, *parentkiller, s);
    extendlonemove(si, s);
    if (s.selective) extendforced(s);

    const nodecontext node = savecontext(si);
    if (const int v = transpositioncutoff(p, beta, list, node, s, bestindexout); v != UNDECIDED) return v;

    if (const int v = probcut(si, p, beta, list, node, s, bestindexout); v != UNDECIDED) return v;
    if (const int v = probcutlow(si, p, beta, parentkiller, s); v != UNDECIDED) return v;

    int bestpick = 0;
    const int max = searchmoves(si, p, beta, list, node, s, bestpick);
    // After an interrupt the values that came up are meaningless: keep them
    // out of the table and the killer slot.
    if (readplaynow(si)) return 0;
    notecountermove(si, p, beta, max, list, bestpick, s);
    storeresult(si, p, depth, beta, list, max, bestpick, parentkiller, bestindexout);
    return max;
}

namespace {

// The safe steps of one side's men, all at once. A man on S steps to T, one
// square forward; FR, FL are the forward directions and BR, BL the
// backward ones, as the side sees the board. A step is unsafe when
//   - an enemy man stands right beyond T, and jumps T to land on S;
//   - an enemy man stands on the other square in front of T, and the square
//     behind T on that diagonal is empty;
//   - the step uncovers one of our pieces beside T, with an enemy man behind
//     it that jumps it to land on S.
// Every pattern is moved back to S through T or the uncovered piece, squares
// that are on the board whenever the pattern can matter.
template <uint32_t (*FR)(uint32_t), uint32_t (*FL)(uint32_t), uint32_t (*BR)(uint32_t), uint32_t (*BL)(uint32_t)>
int safesteps(uint32_t men, uint32_t ownpieces, uint32_t enemymen, uint32_t empty) {
    const uint32_t stepsright = men & BL(empty);
    const uint32_t unsaferight =
        BL(BL(enemymen)) | (BL(BR(enemymen)) & BL(FL(empty))) | (BR(ownpieces) & BR(BR(enemymen)));
    const uint32_t stepsleft = men & BR(empty);
    const uint32_t unsafeleft =
        BR(BR(enemymen)) | (BR(BL(enemymen)) & BR(FR(empty))) | (BL(ownpieces) & BL(BL(enemymen)));
    return std::popcount(stepsright & ~unsaferight) + std::popcount(stepsleft & ~unsafeleft);
}

}  // namespace

int safemoves(const position& p) {
    const uint32_t empty = emptysquares(p);
    if (p.color == BLACK) {
        return safesteps<upright, upleft, downright, downleft>(p.blackmen, blackpieces(p), p.whitemen, empty);
    }
    return safesteps<downright, downleft, upright, upleft>(p.whitemen, whitepieces(p), p.blackmen, empty);
}

}  // namespace vorn
