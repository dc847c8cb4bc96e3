// vorn play: a game of the engine against itself, written as a PDN record.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/runsettings.h"
#include "game/legalmoves.h"
#include "game/pdn.h"
#include "game/pdnfile.h"
#include "game/positionreader.h"
#include "game/record.h"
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

// "Black wins", "White wins" or "drawn" for a result.
const char* winnertext(const std::string& result) {
    // Black's score stands first in a result, so "1-0" is a win for Black. Anything that is not
    // one of the two wins is called drawn.
    if (result == "1-0") return "Black wins";
    if (result == "0-1") return "White wins";
    return "drawn";
}

int playcommand(const arguments& args) {
    CLI::App app{"A game of the engine against itself, move by move, optionally appended to a PDN file.",
                 "vorn play"};
    setupcommand(app, "vorn play --time 0.5 --opening \"11-15 23-19\" --pdn selfplay.pdn");
    std::string timetext, fromtext, opening, pdnfile;
    runsettings run;
    app.add_option("--time", timetext, "seconds a move")->default_str("0.1")->type_name("S");
    auto* fromoption = app.add_option("--from", fromtext, "start from this position")->type_name("FEN");
    app.add_option("--opening", opening, "start with these moves from the start position")
        ->type_name("MOVES")
        ->excludes(fromoption);
    app.add_option("--pdn", pdnfile, "append the game to this PDN file")->type_name("FILE");
    addsettingoptions(app, run);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    // This is the value used when --time is absent; default_str above only puts the same number in
    // the help text, so the two have to be changed together.
    double seconds = 0.1;
    if (!timetext.empty() && !checkseconds(app, "--time", timetext, MOSTSECONDS, seconds)) return EXITUSAGE;
    position p = startposition();
    if (!fromtext.empty() && !readposition(fromtext, p)) return EXITUSAGE;
    // The start word given to --from names the ordinary start position, so such a game is recorded
    // like one without --from.
    const bool fromfen = !fromtext.empty() && fromtext != STARTWORD;
    if (const int status = applysettings(run); status != 0) return status;
    if (fromfen && !opening.empty()) {
        std::fprintf(stderr, "vorn: --from and --opening exclude each other\n");
        return 2;
    }
    // A file the game cannot go to is said before the game, not after it.
    if (std::string error; !pdnfile.empty() && !canappendto(pdnfile, error)) {
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return 1;
    }
    // Kept before the opening is played, because makemove changes p and the PDN record holds the
    // opening's moves too, counted from this position.
    const position first = p;
    std::vector<std::string> record;
    int plies = 0;
    std::istringstream openingmoves(opening);
    // The moves are split at white space and each is read in the position the earlier ones led to:
    // in "11-15 23-19" the second is parsed after 11-15 has been made. A move that does not fit
    // ends the command before any search.
    for (std::string text; openingmoves >> text;) {
        move m{};
        if (!parsemove(p, text, m)) {
            std::fprintf(stderr, "vorn: \"%s\" is not a legal move in %s\n", text.c_str(), positiontext(p).c_str());
            return 2;
        }
        // The text needs the position the move is played from, so it is recorded before makemove.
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
    // The opening is already on the board here, so the state starts from p and is told how many
    // plies have been played.
    startgame(state, selfplayrules(), p, plies);
    for (bool firstmove = true;; firstmove = false) {
        // Asked before each search, so the engine is not called in a position where the game is
        // already over, which may be the case right after the opening.
        const gameend end = gameresult(state);
        if (end.over) {
            result = end.result;
            reason = end.reason;
            break;
        }
        // The engine answers by changing p into the position after its move. This copy is what
        // findmove compares with p to learn which legal move was played, and what the move's text
        // and the mover's colour are taken from.
        const position before = p;
        const int claim = getmoveonce(p, seconds, firstmove ? INFO_NEWGAME : 0, status, &flag);
        move played{};
        if (!findmove(before, p, played)) {
            std::fprintf(stderr, "vorn: the engine's move in %s is not legal\n", positiontext(before).c_str());
            // Returning here skips the PDN part below, so a game broken off this way is not
            // written to the file.
            return 1;
        }
        record.push_back(recordtext(before, played));
        // The state has to follow every move made on p: gameresult judges the state, while the
        // engine searches p.
        playmove(state, played);
        ++plies;
        // A book move is told as the opening's moves are, whatever the book's
        // status text says of its candidates.
        const bool frombook = std::strncmp(status, "book", 4) == 0;
        std::printf("%3d %s %-8s %s\n", plies, before.color == BLACK ? "black" : "white", record.back().c_str(),
                    frombook ? "(book)" : status);
        std::fflush(stdout);
        const bool blackmoved = before.color == BLACK;
        // The claim is looked at after the move is recorded and printed, so the move that came
        // with it is part of the game.
        if (claim == CLAIM_DRAW) {
            result = "1/2-1/2";
            reason = "draw claimed";
            break;
        }
        if (claim == CLAIM_WIN || claim == CLAIM_LOSS) {
            // A claim is made from the side of the player who just moved. If White moved and
            // claims a win, true == false gives false and the result is "0-1"; if White claims a
            // loss, false == false gives true and it is "1-0".
            const bool blackwins = (claim == CLAIM_WIN) == blackmoved;
            result = blackwins ? "1-0" : "0-1";
            reason = claim == CLAIM_WIN ? "win claimed" : "loss claimed";
            break;
        }
    }
    std::printf("result %s %s (%s)\n", result.c_str(), winnertext(result), reason.c_str());

    // The result is printed before the file is written, so a failed write changes the exit status
    // but the game has still been shown.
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
