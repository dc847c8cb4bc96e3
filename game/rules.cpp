// A game's result by the rules.
#include "game/rules.h"

#include "board/moves.h"

namespace vorn {
namespace {

// Follows one game and tells when it is over: startgame sets the state, playmove updates it, and
// gameresult asks the rules in turn without changing it. Each rule fills `end` only when it
// returns true, so the first that applies decides. The seen and quiet counts reach back only to
// the last man move or capture.
positionkey keyof(const position& p) {
    return {p.blackmen, p.blackkings, p.whitemen, p.whitekings, static_cast<uint32_t>(p.color)};
}

int timesseen(const gamestate& g) {
    const auto found = g.seen.find(keyof(g.now));
    return found == g.seen.end() ? 0 : found->second;
}

gameend ended(const char* result, const char* reason) { return gameend{true, result, reason}; }

// The side to move without a move loses.
bool nomove(const gamestate& g, gameend& end) {
    movelist list;
    if (legalmoves(g.now, list) != 0) return false;
    const bool black = g.now.color == BLACK;
    end = ended(black ? "0-1" : "1-0", black ? "black cannot move" : "white cannot move");
    return true;
}

bool repeated(const gamestate& g, gameend& end) {
    if (!g.rules.repetition || timesseen(g) < 3) return false;
    end = ended("1/2-1/2", "threefold repetition");
    return true;
}

bool quietdraw(const gamestate& g, gameend& end) {
    if (g.rules.quietlimit <= 0 || g.quiet < g.rules.quietlimit) return false;
    end = ended("1/2-1/2", "forty moves without a man move or capture");
    return true;
}

bool plylimit(const gamestate& g, gameend& end) {
    if (g.rules.plylimit <= 0 || g.plies < g.rules.plylimit) return false;
    end = ended("1/2-1/2", "move limit");
    return true;
}

}  // namespace

void startgame(gamestate& g, const gamerules& rules, const position& p, int plies) {
    g.rules = rules;
    g.now = p;
    g.plies = plies;
    g.quiet = 0;
    g.seen.clear();
    if (rules.countfirst) ++g.seen[keyof(p)];
}

bool irreversiblemove(const position& p, const move& m) {
    return iscapture(m, p.color) || (p.color == BLACK ? m.blackmen : m.whitemen) != 0;
}

void playmove(gamestate& g, const move& m) {
    // Has to be asked before makemove, since it judges the move by the colour to move in the
    // position before it.
    if (irreversiblemove(g.now, m)) {
        // No earlier position can come back, so the counts start afresh; the new position is then
        // counted once below.
        g.seen.clear();
        g.quiet = 0;
    } else {
        ++g.quiet;
    }
    makemove(g.now, m);
    ++g.plies;
    ++g.seen[keyof(g.now)];
}

gameend gameresult(const gamestate& g) {
    gameend end;
    if (g.rules.drawsfirst) {
        // The order decides when rules coincide: a blocked side after 80 quiet plies draws here
        // but loses in the other branch. The ply limit comes last in both, so a blocked side at
        // the limit still loses.
        if (quietdraw(g, end) || repeated(g, end) || nomove(g, end) || plylimit(g, end)) return end;
    } else {
        if (nomove(g, end) || repeated(g, end) || quietdraw(g, end) || plylimit(g, end)) return end;
    }
    return end;
}

}  // namespace vorn
