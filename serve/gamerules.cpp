// The game as the server sees it.
#include "serve/gamerules.h"

#include "board/fen.h"
#include "game/positionreader.h"

namespace vorn::serve {

// Reads position texts of bounded length and judges a game given as a list of positions, oldest
// first. No moves are passed in: both the check and the result recover each one with findmove from
// two neighbouring positions. The result plays them into one gamestate under the board's rules, so
// that repetitions and quiet plies count over the whole game and not just its last position.
bool readfen(const std::string& text, position& p, std::string& error) {
    if (text.size() > POSITIONTEXTLIMIT) {
        error = "the position text is longer than " + std::to_string(POSITIONTEXTLIMIT) + " characters";
        return false;
    }
    std::string why;
    if (!readpositionorstart(text, p, why)) {
        error = "the position text \"" + text + "\" is not valid: " + why;
        return false;
    }
    return true;
}

bool checkgame(const std::vector<position>& game, std::string& error) {
    // Starts at 1 because the first position has none before it, so an empty game or a single
    // position passes. The message uses the same index: "position 1" is the second of the list.
    for (size_t i = 1; i < game.size(); ++i) {
        move m{};
        if (!findmove(game[i - 1], game[i], m)) {
            error = "position " + std::to_string(i) + " of the game (" + positiontext(game[i]) +
                    ") does not follow from the one before it (" + positiontext(game[i - 1]) + ") by a legal move";
            return false;
        }
    }
    return true;
}

gamerules boardrules() {
    gamerules rules;
    rules.plylimit = 0;
    rules.quietlimit = QUIETPLIESDRAW;
    rules.repetition = true;
    rules.countfirst = true;
    rules.drawsfirst = false;
    return rules;
}

gameend gameresult(const std::vector<position>& game) {
    if (game.empty()) return gameend{};
    gamestate state;
    startgame(state, boardrules(), game.front());
    for (size_t i = 1; i < game.size(); ++i) {
        move m{};
        if (!findmove(game[i - 1], game[i], m)) {
            // Not a game: only the lack of a move in its last position counts.
            startgame(state, gamerules{.plylimit = 0, .quietlimit = 0, .repetition = false}, game.back());
            return vorn::gameresult(state);
        }
        playmove(state, m);
    }
    return vorn::gameresult(state);
}

}  // namespace vorn::serve
