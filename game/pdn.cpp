// PDN game records: writing them and reading them back.
#include "game/pdn.h"

#include <cctype>
#include <ctime>
#include <fstream>

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"

namespace vorn {

std::string pdntext(const pdngame& game, const std::string& date) {
    std::string out = "[Event \"" + game.event + "\"]\n[Date \"" + date + "\"]\n[Black \"" + game.black +
                      "\"]\n[White \"" + game.white + "\"]\n[Result \"" + game.result + "\"]\n";
    if (game.fromfen) out += "[FEN \"" + positiontext(game.first) + "\"]\n";
    out += "\n";
    std::string line;
    const bool whitefirst = game.first.color == WHITE;
    for (size_t i = 0; i < game.moves.size(); ++i) {
        std::string item;
        const size_t half = i + (whitefirst ? 1 : 0);
        if (half % 2 == 0) item = std::to_string(1 + static_cast<int>(half / 2)) + ". ";
        else if (i == 0) item = "1... ";
        item += game.moves[i];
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
        if (!sawtag) break;
        if (!game.fen.empty() && !parsepositiontext(game.fen, game.first, game.fenerror)) {
            game.first = startposition();
            if (game.fenerror.empty()) game.fenerror = "not a position";
        }
        // Moves up to the result token.
        position p = game.first;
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
        if (ok && legalmoves(p, list) == 0) ok = game.endresult == (p.color == BLACK ? "0-1" : "1-0");
        game.sound = ok;
        games.push_back(std::move(game));
        // Skip to the next game.
        while (at < text.size() && text[at] != '[') ++at;
    }
    return games;
}

}  // namespace vorn
