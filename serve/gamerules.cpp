// The game as the server sees it.
#include "serve/gamerules.h"

#include <array>
#include <map>

#include "board/moves.h"
#include "board/notation.h"
#include "interface/hostboard.h"

namespace vorn::serve {
namespace {

// Start and end of a move that is not a capture, as square numbers.
std::vector<int> steppath(const position& p, const move& m) {
    // The mask is split by the pieces the mover has in p: the bit on one of them is the start, the
    // bit on a square they do not hold is the landing square. Adding them in this order keeps the
    // start first in path.
    const uint32_t mask = signature(m, p.color);
    const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
    std::vector<int> path;
    if (mask & own) path.push_back(squarenumber(bitindex(mask & own)));
    if (mask & ~own) path.push_back(squarenumber(bitindex(mask & ~own)));
    return path;
}

// The record text: start and end where they name one move, else every
// landing square.
std::string recordtext(const position& p, const move& m, const std::vector<int>& path) {
    const std::string shorttext = movestring(m, p);
    move check{};
    // A text counts only if it reads back as this very move. Of two captures that share start and
    // end, one that "1x19" does not read back to gets its path 1, 10, 19 written out as "1x10x19".
    if (parsemove(p, shorttext, check) && check == m) return shorttext;
    std::string text;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) text += 'x';
        text += std::to_string(path[i]);
    }
    if (parsemove(p, text, check) && check == m) return text;
    return shorttext;
}

}  // namespace

bool readfen(const std::string& text, position& p, std::string& error) {
    // Tested before parsing, since the message further down repeats the text: 256 characters pass,
    // 257 are refused without being echoed.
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
        l.text = recordtext(p, l.m, l.path);
        l.after = aftermove(p, l.m);
        // A king's step without a capture leaves the mover's men mask at zero and stays
        // reversible; gameresult restarts its counts after the others.
        l.irreversible = capture || (p.color == BLACK ? l.m.blackmen : l.m.whitemen) != 0;
        moves.push_back(std::move(l));
    }
    return moves;
}

bool findmove(const position& p, const position& after, legalmove& found) {
    for (legalmove& l : legalmovelist(p)) {
        // When captures along different paths lead to the same position, the first in generation
        // order is taken. found is left untouched when nothing matches.
        if (l.after == after) {
            found = std::move(l);
            return true;
        }
    }
    return false;
}

bool checkgame(const std::vector<position>& game, std::string& error) {
    // The first position has no predecessor to be checked against, so a game of one position, or
    // none, passes. The message counts from 0, the start of the game.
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

gameend gameresult(const std::vector<position>& game) {
    gameend end;
    if (game.empty()) return end;
    const position& now = game.back();
    // Tested before the draws: a side that cannot move has lost even if the same position also
    // completes a repetition.
    if (legalmovelist(now).empty()) {
        end.over = true;
        end.result = now.color == BLACK ? "0-1" : "1-0";
        end.reason = now.color == BLACK ? "black cannot move" : "white cannot move";
        return end;
    }
    std::map<std::array<uint32_t, 5>, int> seen;  // positions since the last man move or capture
    int quiet = 0;
    for (size_t i = 0; i < game.size(); ++i) {
        const position& p = game[i];
        if (i > 0) {
            legalmove l;
            if (!findmove(game[i - 1], p, l)) return end;  // not a game: no rule applies
            if (l.irreversible) {
                // Cleared before the new position is counted, so the position after a man move or
                // capture is the first of its run. If kings shuffle back to that position after 4
                // and again after 8 plies, its count goes 1, 2, 3 and the game is drawn.
                seen.clear();
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        const std::array<uint32_t, 5> key = {p.blackmen, p.blackkings, p.whitemen, p.whitekings,
                                             static_cast<uint32_t>(p.color)};
        ++seen[key];
    }
    const std::array<uint32_t, 5> key = {now.blackmen, now.blackkings, now.whitemen, now.whitekings,
                                         static_cast<uint32_t>(now.color)};
    // The loop has just counted the current position, so its key is present. Repetition goes
    // before the quiet count and gives the reason when both apply.
    if (seen[key] >= 3) {
        end.over = true;
        end.result = "1/2-1/2";
        end.reason = "threefold repetition";
    } else if (quiet >= QUIETPLIESDRAW) {
        end.over = true;
        end.result = "1/2-1/2";
        end.reason = "forty moves without a man move or capture";
    }
    return end;
}

}  // namespace vorn::serve
