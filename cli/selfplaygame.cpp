/*
 * Drives one game from an opening to its result and turns that result into training labels. A
 * single generator, seeded per game, feeds both the watcher and the random moves, so the order of
 * draws is part of what a seed reproduces. Each turn tests the rules first, then the databases,
 * and only then shows the position and picks a move.
 */
#include "cli/selfplaygame.h"

#include "board/moves.h"
#include "cli/gamepositions.h"
#include "game/rules.h"
#include "search/driver.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

int ruleresult(const gameend& e) { return e.result == "1-0" ? 1 : e.result == "0-1" ? -1 : 0; }

move choosemove(const position& p, int ply, const selfplaysettings& s, std::mt19937_64& rng) {
    if (ply < s.randomplies) {
        // The game loop calls this only while the game is not over, so n must be at least 1: the
        // remainder by zero is undefined.
        movelist list;
        const int n = legalmoves(p, list);
        return list.moves[rng() % static_cast<uint64_t>(n)];
    }
    move best{};
    searchvalue(p, s.depth, best);
    return best;
}

}  // namespace

int searchvalue(const position& p, int depth, move& best) {
    searchinfo si = makesearchinfo(p);
    return fixeddepthsearch(&si, p, depth, best);
}

int playselfgame(const opening& start, uint64_t seed, const selfplaysettings& s, const gamewatcher& watch) {
    std::mt19937_64 rng(seed);
    position p = startposition();
    for (const move& m : start.moves) makemove(p, m);
    gamerules rules;
    rules.plylimit = s.plylimit;
    gamestate g;
    startgame(g, rules, p, static_cast<int>(start.moves.size()));
    resetsearch();
    for (int ply = 0;; ++ply) {
        const gameend e = gameresult(g);
        if (e.over) return ruleresult(e);
        // 2 is the one value that lets play go on; any other is returned as black's result.
        if (const int exact = databaseresult(g.now); exact != 2) return exact;
        watch(g.now, rng);
        playmove(g, choosemove(g.now, ply, s, rng));
    }
}

void giveresult(std::vector<learned::trainingrecord>& records, int blackresult) {
    for (learned::trainingrecord& r : records) {
        // With blackresult 1, records with black to move get 1 and the others -1; a draw stays 0
        // for both.
        r.result = static_cast<int8_t>(r.p.color == BLACK ? blackresult : -blackresult);
    }
}

}  // namespace vorn::cli
