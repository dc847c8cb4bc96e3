// vorn play: a game of the engine against itself, written as a PDN record.
#include <cstdio>
#include <sstream>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "game/rules.h"
#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// A game that runs this long is drawn.
constexpr int MAXGAMEPLIES = 300;

// Self-play ends when a side has no move or at the ply limit; the engine's
// own claims end it before the draws by rule could.
gamerules selfplayrules() {
    gamerules rules;
    rules.plylimit = MAXGAMEPLIES;
    rules.quietlimit = 0;
    rules.repetition = false;
    return rules;
}

}  // namespace

int playcommand(const arguments& args) {
    double seconds = 0.1;
    position p = startposition();
    std::string opening, pdnfile;
    bool fromfen = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "usage: vorn play [--time S] [--from FEN | --opening MOVES] [--pdn FILE]\n");
            return 2;
        }
        const std::string& value = args[++i];
        if (a == "--time") {
            if (!readseconds(value, seconds)) return 2;
        } else if (a == "--from") {
            if (!readposition(value, p)) return 2;
            fromfen = value != "start";
        } else if (a == "--opening") {
            opening = value;
        } else if (a == "--pdn") {
            pdnfile = value;
        } else {
            std::fprintf(stderr, "vorn: unknown option \"%s\"\n", a.c_str());
            return 2;
        }
    }
    if (fromfen && !opening.empty()) {
        std::fprintf(stderr, "vorn: --from and --opening exclude each other\n");
        return 2;
    }
    const position first = p;
    std::vector<std::string> record;
    int plies = 0;
    std::istringstream openingmoves(opening);
    for (std::string text; openingmoves >> text;) {
        move m{};
        if (!parsemove(p, text, m)) {
            std::fprintf(stderr, "vorn: \"%s\" is not a legal move in %s\n", text.c_str(), positiontext(p).c_str());
            return 2;
        }
        record.push_back(recordtext(p, m));
        std::printf("%3d %s %-8s (opening)\n", plies + 1, p.color == BLACK ? "black" : "white", record.back().c_str());
        makemove(p, m);
        ++plies;
    }

    std::string result = "1/2-1/2";
    std::string reason = "move limit";
    char status[STATUSTEXTSIZE];
    int32_t flag = 0;
    gamestate state;
    startgame(state, selfplayrules(), p, plies);
    for (bool firstmove = true;; firstmove = false) {
        const gameend end = gameresult(state);
        if (end.over) {
            result = end.result;
            reason = end.reason;
            break;
        }
        const position before = p;
        const int claim = getmoveonce(p, seconds, firstmove ? INFO_NEWGAME : 0, status, &flag);
        move played{};
        if (!findplayed(before, p, played)) {
            std::fprintf(stderr, "vorn: the engine's move in %s is not legal\n", positiontext(before).c_str());
            return 1;
        }
        record.push_back(recordtext(before, played));
        playmove(state, played);
        ++plies;
        std::printf("%3d %s %-8s %s\n", plies, before.color == BLACK ? "black" : "white", record.back().c_str(), status);
        std::fflush(stdout);
        const bool blackmoved = before.color == BLACK;
        if (claim == CLAIM_DRAW) {
            result = "1/2-1/2";
            reason = "draw claimed";
            break;
        }
        if (claim == CLAIM_WIN || claim == CLAIM_LOSS) {
            const bool blackwins = (claim == CLAIM_WIN) == blackmoved;
            result = blackwins ? "1-0" : "0-1";
            reason = claim == CLAIM_WIN ? "win claimed" : "loss claimed";
            break;
        }
    }
    std::printf("result %s (%s)\n", result.c_str(), reason.c_str());

    if (!pdnfile.empty()) {
        pdngame game;
        game.event = "Vorn self-play";
        game.result = result;
        game.first = first;
        game.fromfen = fromfen;
        game.moves = record;
        if (!appendpdn(pdnfile, game)) {
            std::fprintf(stderr, "vorn: cannot write %s\n", pdnfile.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace vorn::cli
