// The game's draw rules in an ending the databases decide, where distance
// files are in use: a position that repeats one of the game since the last
// conversion, however far back, is a draw, and so is a line on which the
// winner's conversion would come after the 40-move rule ends the game. The
// winner avoids both; the loser seeks them.
#pragma once

#include "db/distancelookup.h"
#include "db/lookup.h"
#include "search/gamerecord.h"
#include "search/searchinfo.h"

namespace vorn {

// Entry k + 10 of the search's history is the position at ply k, reached by
// a move that converted when plyconverts[k] is set. Whether the node at ply
// `ply` repeats a position with the same side to move since the last
// conversion: on the search's own line, then in the game record (whose last
// position is the root).
inline bool repeatsgame(const searchinfo* si, int ply) {
    const gamehistoryentry* line = si->gamehistory;
    for (int k = ply; k >= 1; --k) {
        if (si->plyconverts[k]) return false;
        const int earlier = k - 1;
        if (earlier >= 1 && ((ply - earlier) & 1) == 0 && line[earlier + 10].key == si->hashkey) return true;
    }
    const gamerecord* r = si->record;
    if (r == nullptr) return false;
    for (int back = (ply & 1); back < r->length; back += 2) {
        const int i = r->length - 1 - back;
        if (ply + back >= 2 && r->keys[i] == si->hashkey && r->locks[i] == si->hashlock) return true;
    }
    return false;
}

// The plies since the last conversion at the node at ply `ply`.
inline int quietplies(const searchinfo* si, int ply) {
    for (int k = ply; k >= 1; --k) {
        if (si->plyconverts[k]) return ply - k;
    }
    return ply + (si->record ? si->record->quietplies : 0);
}

// Whether the winner of a won (value DB_WIN, the side to move wins) or lost
// (DB_LOSS) position cannot convert before the 40-move rule: the winner
// converts after 2d plies when it is to move, 2d + 1 when the loser is,
// where d is the position's distance. A distance that cannot be read
// decides nothing.
inline bool pastquietlimit(const searchinfo* si, const position& p, int ply, int value, int cacheonly) {
    const int d = dbdistance(p, cacheonly);
    if (d < 0) return false;
    const int toconversion = value == DB_WIN ? 2 * d : 2 * d + 1;
    return quietplies(si, ply) + toconversion >= QUIETPLIESLIMIT;
}

// The node's database value (DB_WIN or DB_LOSS) counts as a draw: only with
// distance files, which give the way to the conversion these rules judge.
inline bool drawnbyrules(const searchinfo* si, const position& p, int ply, int value, int cacheonly) {
    if (!dbhasdistances()) return false;
    return repeatsgame(si, ply) || pastquietlimit(si, p, ply, value, cacheonly);
}

}  // namespace vorn
