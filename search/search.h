// The search routines below the driver. Scores are from the side to move's
// point of view; a side without pieces or moves at ply p scores p - 2000.
// Depths are in quarter plies (4 per ply).
#pragma once

#include <cstdint>

#include "board/hashkeys.h"
#include "board/position.h"
#include "search/score.h"
#include "search/searchinfo.h"

namespace vorn {

// A side without pieces has lost: the score for the side to move at this ply.
inline bool nopieces(const position& p, int ply, int& score) {
    if (blackpieces(p) == 0) {
        score = p.color == BLACK ? ply - WINSCORE : WINSCORE - ply;
        return true;
    }
    if (whitepieces(p) == 0) {
        score = p.color == WHITE ? ply - WINSCORE : WINSCORE - ply;
        return true;
    }
    return false;
}

// The null-window node search: the result v is a lower bound when v > beta
// and an upper bound otherwise. parentkiller is the killer slot this node
// reads and writes; the index of the best move in the node's generated list
// goes to bestindex on the paths that search moves. fardebt and neardebt are
// the quarter plies that reductions higher up took away; iid is 1 only for
// the internal-iterative-deepening call of a node on itself.
int searchnode(searchinfo* si, const position& p, int depth, int beta, uint32_t* parentkiller, int* bestindex,
               int fardebt, int neardebt, int iid);

// The number of safe man steps of the side to move (kingless positions).
int safemoves(const position& p);

// The tactical leaf search: shots answered by a capture search, threats by a
// depth-0 node search.
int quiescence(searchinfo* si, const position& p, int alpha, int beta);
int capturesearch(searchinfo* si, const position& p, int alpha, int beta);

// Candidate steps for a shot (a man given away for a multiple capture) and
// for a threat; they fill moves only, no ordering values.
int shotmoves(const position& p, movelist& list);
int threatmoves(const position& p, movelist& list);

// The number of entries of a root list: up to the first all-zero record.
int rootcount(const movelist& list);

// One alpha-beta pass over the root list; the best move goes to best and to
// the front of the list. Returns 0 at once when play-now is raised.
int firstlevel(searchinfo* si, const position& p, movelist& list, int depth, int alpha, int beta, move& best);

// The MTD(f) root search: null-window probes from the estimate until the
// bounds meet. Writes a status line per probe.
int mtdsearch(searchinfo* si, const position& p, movelist& list, int estimate, int depth, move& best);

// Searches every root move on its own and sorts the list by value. Returns 1
// after a completed pass, 0 when play-now was raised on entry.
int allscoressearch(searchinfo* si, const position& p, movelist& list, int depth, move& best);

// The legal moves of p, sorted by their ordering values, followed by an
// all-zero record when there is room (also when there is no move at all).
// Returns their number.
int orderedmoves(const position& p, movelist& list);

// The principal variation stored in the table, walked from p: its first
// `most` moves go to line, their number is returned. The walk marks the
// entries it passes and leaves si's key, lock and counts as they were.
int pvline(searchinfo* si, const position& p, move* line, int most);

// "pv " and up to 8 moves of the principal variation (pvline).
constexpr int PVTEXTSIZE = 64;
void pvtext(searchinfo* si, const position& p, char* text);

// Counts of a child: captured pieces removed, a crowning applied.
inline piececount childcounts(piececount c, const move& m, int color) {
    if (color == BLACK) {
        c.wm -= popcount(m.whitemen);
        c.wk -= popcount(m.whitekings);
        if (m.blackmen && m.blackkings) {
            c.bm -= 1;
            c.bk += 1;
        }
    } else {
        c.bm -= popcount(m.blackmen);
        c.bk -= popcount(m.blackkings);
        if (m.whitemen && m.whitekings) {
            c.wm -= 1;
            c.wk += 1;
        }
    }
    return c;
}

inline bool irreversible(const move& m) { return (m.blackmen | m.whitemen) != 0; }

// A man move or a capture (a king taking a king changes both sides' kings).
inline bool resetscount(const move& m) { return irreversible(m) || (m.blackkings != 0 && m.whitekings != 0); }

// The game history's entry for the child at ply `ply` that m leads to, and
// whether m reset the 40-move count.
[[gnu::always_inline]] inline void recordchild(searchinfo* si, int ply, const move& m) {
    si->gamehistory[ply + 10] = gamehistoryentry{si->hashkey, irreversible(m) ? 1 : 0};
    si->plyconverts[ply] = resetscount(m) ? 1 : 0;
}

// What a node keeps of its own context while a child is searched.
struct nodecontext {
    int ply;
    uint32_t hashkey;
    uint32_t hashlock;
    piececount counts;
};

inline nodecontext savecontext(const searchinfo* si) { return nodecontext{si->ply, si->hashkey, si->hashlock, si->counts}; }

// Steps the context from the node (saved in `node`) to the child that m
// leads to: the ply, the key and lock, the counts, and the child's entry in
// the game history when `record` is set.
[[gnu::always_inline]] inline void enterchild(searchinfo* si, const nodecontext& node, const move& m, int color, bool record = true) {
    si->ply = node.ply + 1;
    hashmove(m, si->hashkey, si->hashlock);
    si->counts = childcounts(node.counts, m, color);
    if (record) {
        recordchild(si, node.ply + 1, m);
        si->plymoves[node.ply + 1] = signature(m, color);
    }
}

[[gnu::always_inline]] inline void leavechild(searchinfo* si, const nodecontext& node) {
    si->ply = node.ply;
    si->hashkey = node.hashkey;
    si->hashlock = node.hashlock;
    si->counts = node.counts;
}

}  // namespace vorn
