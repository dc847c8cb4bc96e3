// The game as the server sees it.
#include "serve/gamerules.h"

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"
#include "game/record.h"

namespace vorn::serve {
namespace {

// Start and end of a move that is not a capture, as square numbers.
std::vector<int> steppath(const position& p, const move& m) {
    const uint32_t mask = signature(m, p.color);
    const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
    std::vector<int> path;
    if (mask & own) path.push_back(squarenumber(bitindex(mask & own)));
    if (mask & ~own) path.push_back(squarenumber(bitindex(mask & ~own)));
    return path;
}

}  // namespace

bool readfen(const std::string& text, position& p, std::string& error) {
    if (text.size() > POSITIONTEXTLIMIT) {
        error = "the position text is longer than " + std::to_string(POSITIONTEXTLIMIT) + " characters";
        return false;
    }
    if (text == "start") {
        p = startposition();
        return true;
    }
    std::string why;
    if (!parsepositiontext(text, p, why)) {
        error = "the position text \"" + text + "\" is not valid: " + why;
        return false;
    }
    return true;
}

std::vector<legalmove> legalmovelist(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<legalmove> moves;
    moves.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        legalmove l;
        l.m = list.moves[i];
        const bool capture = iscapture(l.m, p.color);
        if (capture) {
            std::vector<int> bits;
            capturepath(p, l.m, bits);
            for (int b : bits) l.path.push_back(squarenumber(b));
        } else {
            l.path = steppath(p, l.m);
        }
        l.text = recordtext(p, l.m);
        l.after = aftermove(p, l.m);
        l.irreversible = irreversiblemove(p, l.m);
        moves.push_back(std::move(l));
    }
    return moves;
}

bool findmove(const position& p, const position& after, legalmove& found) {
    for (legalmove& l : legalmovelist(p)) {
        if (l.after == after) {
            found = std::move(l);
            return true;
        }
    }
    return false;
}

bool checkgame(const std::vector<position>& game, std::string& error) {
    for (size_t i = 1; i < game.size(); ++i) {
        legalmove l;
        if (!findmove(game[i - 1], game[i], l)) {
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
        legalmove l;
        if (!findmove(game[i - 1], game[i], l)) {
            // Not a game: only the lack of a move in its last position counts.
            startgame(state, gamerules{.plylimit = 0, .quietlimit = 0, .repetition = false}, game.back());
            return vorn::gameresult(state);
        }
        playmove(state, l.m);
    }
    return vorn::gameresult(state);
}

}  // namespace vorn::serve
