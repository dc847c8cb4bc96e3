// The referee of a game between two engine libraries.
#include "game/referee.h"

#include "board/moves.h"
#include "game/askmove.h"
#include "game/legalmoves.h"
#include "game/record.h"

namespace vorn {
namespace {

// A new game for each engine on its first move.
constexpr int NEWGAMEINFO = 1;

// Plays out one game between two engines: the opening is replayed, then each turn asks gameresult
// first and the engine of the side to move second. The engine's call is bracketed by the guard's
// arm and disarm, each skipped if null. The loop ends when the rules end the game or when an
// answer matches no legal move.
enginemove guardedmove(getmovefunction getmove, const position& p, double seconds, bool newgame,
                       const moveguard& guard) {
    if (guard.arm != nullptr) guard.arm(seconds);
    int playnow = 0;
    enginemove answer = askmove(getmove, p, seconds, newgame ? NEWGAMEINFO : 0, &playnow);
    if (guard.disarm != nullptr) guard.disarm();
    return answer;
}

// The game's moves up to the position after the opening.
position playopening(const opening& o, refereedgame& r) {
    position p = startposition();
    for (const move& m : o.moves) {
        r.moves.push_back(recordtext(p, m));
        makemove(p, m);
    }
    return p;
}

}  // namespace

gamerules refereerules() {
    gamerules rules;
    rules.plylimit = REFEREEPLIES;
    rules.quietlimit = QUIETPLIESDRAW;
    rules.repetition = true;
    rules.countfirst = false;
    rules.drawsfirst = true;
    return rules;
}

// Any text other than the two wins counts as a draw, an empty one included.
int blackpointsof(const std::string& result) { return result == "1-0" ? 2 : result == "0-1" ? 0 : 1; }

refereedgame refereegame(const opening& o, getmovefunction black, getmovefunction white, double seconds,
                         const moveguard& guard) {
    return refereegame(o, black, white, movetimes{seconds, seconds}, guard);
}

refereedgame refereegame(const opening& o, getmovefunction black, getmovefunction white, const movetimes& times,
                         const moveguard& guard) {
    refereedgame r;
    gamestate game;
    // The opening's plies count toward the limit: after an opening of 3 moves, 397 plies remain.
    startgame(game, refereerules(), playopening(o, r), static_cast<int>(o.moves.size()));
    // Indexed by colour, whose values are 1 and 2, so slot 0 is unused.
    bool firstmove[3] = {false, true, true};
    for (;;) {
        r.plies = game.plies;
        const gameend end = gameresult(game);
        if (end.over) {
            r.blackpoints = blackpointsof(end.result);
            r.reason = end.reason;
            return r;
        }
        const position before = game.now;
        const bool blacktomove = before.color == BLACK;
        const double seconds = blacktomove ? times.black : times.white;
        const enginemove answer =
            guardedmove(blacktomove ? black : white, before, seconds, firstmove[before.color], guard);
        firstmove[before.color] = false;
        move played{};
        // The engine answers with a position, from which the move is worked out. If there is none,
        // the other side wins, and neither r.moves nor r.plies includes this turn.
        if (!findmove(before, answer.after, played)) {
            r.blackpoints = blacktomove ? 0 : 2;
            r.reason = blacktomove ? "black played an illegal move" : "white played an illegal move";
            return r;
        }
        r.moves.push_back(recordtext(before, played));
        playmove(game, played);
    }
}

}  // namespace vorn
