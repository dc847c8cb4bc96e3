// PDN game records: writing them, reading them back, and vorn pdn, which
// replays and checks the games of a file.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "interface/hostboard.h"

namespace vorn::cli {

// Games are written as tags and numbered moves, and read back by cutting the text at brackets and
// white space. The reader replays each move from the game's first position, so a move is accepted
// only where it is legal, and it gathers errors in the game record instead of failing as a whole.
// The command prints these verdicts and exits with 0 only if the file held a game and none was
// bad.
std::string pdntext(const pdngame& game, const std::string& date) {
    std::string out = "[Event \"" + game.event + "\"]\n[Date \"" + date + "\"]\n[Black \"" + game.black +
                      "\"]\n[White \"" + game.white + "\"]\n[Result \"" + game.result + "\"]\n";
    if (game.fromfen) out += "[FEN \"" + positiontext(game.first) + "\"]\n";
    out += "\n";
    std::string line;
    const bool whitefirst = game.first.color == WHITE;
    for (size_t i = 0; i < game.moves.size(); ++i) {
        std::string item;
        // Black's moves fall on even half numbers and carry the move number: i = 2 gives "2. ".
        // When white starts, the shift makes its first move half 1, shown as "1... ", and black's
        // reply half 2, shown as "2. ".
        const size_t half = i + (whitefirst ? 1 : 0);
        if (half % 2 == 0) item = std::to_string(1 + static_cast<int>(half / 2)) + ". ";
        else if (i == 0) item = "1... ";
        item += game.moves[i];
        // The number and its move form one item, so a line break never parts them; the 1 is the
        // joining space, counted so that lines stay within 79 characters.
        if (line.size() + item.size() + 1 > 79) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    if (line.size() + game.result.size() + 1 > 79) {
        out += line + "\n";
        line.clear();
    }
    out += line + (line.empty() ? "" : " ") + game.result + "\n\n";
    return out;
}

bool appendpdn(const std::string& file, const pdngame& game) {
    // The question marks stay if the local time cannot be had.
    char date[16] = "????.??.??";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* t = std::localtime(&now)) std::strftime(date, sizeof date, "%Y.%m.%d", t);
    std::ofstream out(file, std::ios::app);
    out << pdntext(game, date);
    return static_cast<bool>(out);
}

std::vector<pdnreadgame> readpdn(const std::string& text) {
    std::vector<pdnreadgame> games;
    size_t at = 0;
    while (at < text.size()) {
        pdnreadgame game;
        // Tags.
        bool sawtag = false;
        for (;;) {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
            if (at >= text.size() || text[at] != '[') break;
            const size_t end = text.find(']', at);
            if (end == std::string::npos) break;
            const std::string tag = text.substr(at + 1, end - at - 1);
            const size_t q1 = tag.find('"'), q2 = tag.rfind('"');
            const std::string name = tag.substr(0, tag.find(' '));
            const std::string value = (q1 != std::string::npos && q2 > q1) ? tag.substr(q1 + 1, q2 - q1 - 1) : "";
            if (name == "Result") game.tagresult = value;
            if (name == "FEN") game.fen = value;
            sawtag = true;
            at = end + 1;
        }
        // Each round must use up a tag: an unclosed bracket would otherwise hold the cursor in
        // place for ever.
        if (!sawtag) break;
        // A bad FEN is replayed from the start position, and fenerror is then never left empty, as
        // the verdict below depends on it.
        if (!game.fen.empty() && !parsepositiontext(game.fen, game.first, game.fenerror)) {
            game.first = startposition();
            if (game.fenerror.empty()) game.fenerror = "not a position";
        }
        // Moves up to the result token.
        position p = game.first;
        // A bracket here means the next game began without a result token; endresult then stays
        // empty and the game is not sound.
        while (at < text.size() && text[at] != '[') {
            size_t end = at;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
            std::string token = text.substr(at, end - at);
            at = end;
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
            if (token.empty()) continue;
            if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") {
                game.endresult = token;
                break;
            }
            // "1.11-15" becomes "11-15", while a lone "1." or "1..." becomes empty and is skipped.
            const size_t dot = token.rfind('.');
            if (dot != std::string::npos) token = token.substr(dot + 1);
            if (token.empty()) continue;
            move m{};
            if (!parsemove(p, token, m)) {
                game.illegal = token;
                break;
            }
            game.moves.push_back(m);
            makemove(p, m);
        }
        bool ok = game.fenerror.empty() && game.illegal.empty() && !game.endresult.empty() &&
                  game.endresult == game.tagresult && game.endresult != "*";
        movelist list;
        // A side without moves has lost, so with black to move only "0-1" fits. If moves remain,
        // any finished result that matches the tag is accepted.
        if (ok && legalmoves(p, list) == 0) ok = game.endresult == (p.color == BLACK ? "0-1" : "1-0");
        game.sound = ok;
        games.push_back(std::move(game));
        // Skip to the next game.
        while (at < text.size() && text[at] != '[') ++at;
    }
    return games;
}

int pdncommand(const arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vorn pdn FILE\n");
        return 2;
    }
    std::ifstream in(args[0]);
    if (!in) {
        std::fprintf(stderr, "vorn: cannot read %s\n", args[0].c_str());
        return 2;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::vector<pdnreadgame> games = readpdn(buffer.str());
    int bad = 0;
    for (size_t g = 0; g < games.size(); ++g) {
        const pdnreadgame& game = games[g];
        const int number = static_cast<int>(g) + 1;
        if (!game.fenerror.empty()) {
            std::printf("game %d: bad FEN \"%s\": %s\n", number, game.fen.c_str(), game.fenerror.c_str());
        }
        // The moves before the illegal one are replayed to show where it stood: after 7 accepted
        // moves the report names move 8.
        if (!game.illegal.empty()) {
            position p = game.first;
            for (const move& m : game.moves) makemove(p, m);
            std::printf("game %d: move %d \"%s\" is not legal in %s\n", number, static_cast<int>(game.moves.size()) + 1,
                        game.illegal.c_str(), positiontext(p).c_str());
        }
        if (!game.sound) ++bad;
        std::printf("game %d: %d plies, result %s%s\n", number, static_cast<int>(game.moves.size()),
                    game.endresult.c_str(), game.sound ? "" : "  BAD");
    }
    std::printf("%d games, %d bad\n", static_cast<int>(games.size()), bad);
    return bad == 0 && !games.empty() ? 0 : 1;
}

}  // namespace vorn::cli
