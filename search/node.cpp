// The null-window alpha-beta node search.
#include <algorithm>
#include <bit>
#include <climits>

#include "board/captures.h"
#include "board/directions.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "platform/platform.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchstate.h"

namespace vorn {
namespace {

constexpr uint32_t BLOCKEDBLACKKINGS = 0xf0000000;  // black kings on squares 29-32
constexpr uint32_t BLOCKEDBLACKMEN = 0x0e000000;    // black men on 25, 26, 27
constexpr uint32_t BLOCKEDBLACKPLUG = 1u << 24;     // any piece on 28
constexpr uint32_t BLOCKEDWHITEKINGS = 0x0000000f;
constexpr uint32_t BLOCKEDWHITEMEN = 0x00000070;
constexpr uint32_t BLOCKEDWHITEPLUG = 1u << 7;

}  // namespace

int searchnode(searchinfo* si, const position& p, int depth, int beta, uint32_t* parentkiller, int* bestindexout,
               int fardebt, int neardebt, int iid) {
    // The clock is read, and the node count published, only every NODESPERCHECK nodes.
    if ((si->nodes & (NODESPERCHECK - 1)) == 0) {
        publishnodes(si);
        if (si->searchmode == 0 && (platform::milliseconds() - si->starttime) / 1000.0 > si->hardlimit) {
            writeplaynow(si, 1);
        }
    }
    si->nodes++;

    const int ply = si->ply;
    int score;
    if (nopieces(p, ply, score)) return score;
    if (readplaynow(si)) return 0;

    const int maxpieces = database.maxpieces;
    if (ply >= MAXPLY) {
        si->leaves++;
        si->leafplies += static_cast<uint32_t>(ply);
        return evaluation(p, si->counts, beta, 0, maxpieces);
    }

    int value = WINSCORE;  // not computed yet
    int bestindex = NOHASHMOVE;
    bool pv = false;

    if (depth >= 0 && !iid && engine.table.entries) {
        hashentry e;
        if (probehash(si->hashkey, si->hashlock, p.color, e)) {
            const uint32_t d = e.data;
            bestindex = entrybest(d);
            pv = entrypv(d);
            if (entrydepth(d) >= depth) {
                const int v = entryvalue(d);
                if (entryupper(d) ? v <= beta : v > beta) return v;
            }
        }
    }

    const piececount c = si->counts;
    // A repetition needs kings on both sides; men never move back, so the
    // search stops at the first irreversible entry. Entry ply + 10 is this
    // node; the entries two, four, ... plies earlier have the same side to move.
    if (c.bk > 0 && c.wk > 0) {
        for (int i = ply + 8; i >= 0; i -= 2) {
            if (si->gamehistory[i].irreversible) break;
            if (si->gamehistory[i].key == si->hashkey) return 0;
        }
    }

    const int total = c.bm + c.bk + c.wm + c.wk;
    if (depth > 24 && bestindex == NOHASHMOVE && total > maxpieces) {
        searchnode(si, p, depth - 16, beta, parentkiller, &bestindex, fardebt, neardebt, 1);
    }

    movelist list;
    int n = 0;
    const bool capture = hascapture(p) != 0;
    bool threat = false;
    if (capture) {
        n = generatecaptures(p, list, bestindex);
    } else {
        position flipped = p;
        flipped.color ^= 3;
        threat = hascapture(flipped) != 0;
    }
    si->plycaptures[ply] = n;

    bool dbflag = false;
    const int b = c.bm + c.bk;
    const int w = c.wm + c.wk;
    if (total <= maxpieces && std::max(b, w) <= 4) {
        dbflag = true;
        if (!capture && !threat) {
            const int r = dblookup(p, depth < 20 && !pv, c);
            if (r == DB_NOTCACHED) {
                si->dbnotcached++;
            } else if (r != DB_UNKNOWN) {
                si->dbhits++;
                if (r == DB_DRAW) return 0;
                if (r == DB_WIN) {
                    if (beta < 300) return 400;
                    const int v = dbwinvalue(p, c);
                    if (v > beta) return v;
                    value = v;
                } else if (r == DB_LOSS) {
                    if (beta > -300) return -400;
                    position flipped = p;
                    flipped.color ^= 3;
                    const int v = -dbwinvalue(flipped, c);
                    if (v <= beta) return v;
                    value = v;
                }
            }
        }
    }

    int adjusted = pv ? depth + 2 : depth;

    if (!capture && !pv && !dbflag) {
        value = evaluation(p, c, beta, threat ? 1 : 0, maxpieces);
        const int distance = value <= beta ? beta - value : value - beta - 1;
        const bool blockedkings = (p.blackkings == BLOCKEDBLACKKINGS &&
                                   (p.blackmen & BLOCKEDBLACKMEN) == BLOCKEDBLACKMEN && (occupied(p) & BLOCKEDBLACKPLUG)) ||
                                  (p.whitekings == BLOCKEDWHITEKINGS &&
                                   (p.whitemen & BLOCKEDWHITEMEN) == BLOCKEDWHITEMEN && (occupied(p) & BLOCKEDWHITEPLUG));
        if (blockedkings) {
            adjusted += 2;
        } else if (distance <= 100) {
            // Close to the bound: pay back what reductions above took away.
            adjusted += fardebt;
            fardebt = 0;
            if (distance <= 30) {
                adjusted += neardebt;
                neardebt = 0;
            } else {
                const int r = distance / 16;
                neardebt += r;
                adjusted -= r;
            }
        } else {
            const int r = std::min(distance, 144) / 12;
            fardebt += r;
            adjusted -= r;
        }
    }

    const int safe = (!capture && (p.blackkings | p.whitekings) == 0 && value > beta) ? safemoves(p) : 16;

    if (!capture && !threat && value != WINSCORE && !iid && !pv && safe > 2 && depth < 40 &&
        value - (2 * std::max(depth, 0) + 40) > beta) {
        return value;
    }

    if (adjusted <= 0 && safe > 2 && !capture && !iid) {
        if (!threat) {
            si->maxply = std::max(si->maxply, ply);
            si->leaves++;
            si->leafplies += static_cast<uint32_t>(ply);
            if (value == WINSCORE) value = evaluation(p, c, beta, 0, maxpieces);
            if (value > beta || value < beta - 150) return value;
            return std::max(value, quiescence(si, p, beta, beta + 1));
        }
        if (!dbflag) {
            if (value == WINSCORE) value = evaluation(p, c, beta, 1, maxpieces);
            if (value > beta + 201 || value < beta - 60) {
                si->leaves++;
                si->leafplies += static_cast<uint32_t>(ply);
                return value;
            }
        }
    }

    if (n == 0) n = generatemoves(&si->history, p, list, bestindex, *parentkiller);
    if (n == 0) return ply - WINSCORE;

    // A lone move is extended, except a lone capture after a quiet move.
    if (n == 1 && (si->plycaptures[ply] == 0 || (ply > 0 && si->plycaptures[ply - 1] != 0))) adjusted += 2;

    const nodecontext node = savecontext(si);

    // Enhanced transposition cutoff: a child already known to be bad enough
    // for the opponent refutes this node without a search.
    if (adjusted > 8 && engine.table.entries) {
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
                if (entrydepth(d) >= adjusted - 4 && entryupper(d) && -entryvalue(d) > best) {
                    best = -entryvalue(d);
                    bi = i;
                }
            }
        }
        if (best > beta) {
            *bestindexout = bi;
            return best;
        }
    }

    int max = -WINSCORE;
    uint32_t killer = 0;
    int bestpick = 0;
    int scratch = NOHASHMOVE;
    // With helper threads, a deep node is marked while it is searched, and a
    // move (not the first) whose child another thread is searching waits
    // until the other moves are done: by then its value is mostly in the
    // table, and the threads spread over the tree instead of following one
    // another.
    const bool sharing = si->sharing && adjusted >= SHAREDEPTH;
    int deferred[MAXMOVES];
    int ndeferred = 0;
    bool cut = false;
    // The largest ordering value not yet tried; ties go to the lowest index.
    auto takebest = [&list, n] {
        int pick = 0;
        int32_t top = INT32_MIN;
        for (int j = 0; j < n; ++j) {
            if (list.values[j] > top) {
                top = list.values[j];
                pick = j;
            }
        }
        list.values[pick] = INT32_MIN;
        return pick;
    };
    // The move after the one being searched is chosen ahead, so that its
    // child's bucket (and busy slot) is on its way while this child is
    // searched; the busy test then reads the child's key from here.
    const bool prefetch = adjusted - 4 >= 0 && engine.table.entries;
    int next = takebest();
    bestpick = next;
    uint32_t nextkey = 0;
    uint32_t nextlock = 0;
    if (sharing) markbusy(node.hashkey, node.hashlock);
    for (int i = 0; i < n; ++i) {
        const int pick = next;
        const uint32_t pickkey = nextkey;
        const uint32_t picklock = nextlock;
        if (i + 1 < n) {
            next = takebest();
            if (prefetch || sharing) {
                nextkey = node.hashkey;
                nextlock = node.hashlock;
                hashmove(list.moves[next], nextkey, nextlock);
                if (prefetch) prefetchbucket(nextkey);
                if (sharing) prefetchbusyslot(nextkey);
            }
        }

        const move& m = list.moves[pick];
        if (sharing && i > 0 && childbusy(pickkey, picklock)) {
            deferred[ndeferred++] = pick;
            continue;
        }
        enterchild(si, node, m, p.color);
        const int v = -searchnode(si, aftermove(p, m), adjusted - 4, -beta - 1, &killer, &scratch, fardebt, neardebt, 0);
        leavechild(si, node);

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
        const move& m = list.moves[pick];
        enterchild(si, node, m, p.color);
        const int v = -searchnode(si, aftermove(p, m), adjusted - 4, -beta - 1, &killer, &scratch, fardebt, neardebt, 0);
        leavechild(si, node);
        if (v > max) max = v;
        if (max > beta) {
            bestpick = pick;
            si->cutoffs++;
            cut = true;
        }
    }
    if (sharing) unmarkbusy(node.hashkey, node.hashlock);

    // After an interrupt the values that came up are meaningless: keep them
    // out of the table and the killer slot.
    if (readplaynow(si)) return 0;

    *bestindexout = bestpick;
    if (depth >= 0 && engine.table.entries) hashstore(si, p, max, beta, depth, list.moves[bestpick], bestpick);
    *parentkiller = signature(list.moves[bestpick], p.color);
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
