// vorn play: a game of the engine against itself, written as a PDN record;
// vorn pdn: reads PDN games back and replays them.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// A game that runs this long is drawn.
constexpr int MAXGAMEPLIES = 300;

}  // namespace

// The notation of a move for a game record: start and end, with every
// landing square when that alone would be ambiguous.
std::string recordtext(const position& p, const move& m) {
    const std::string shorttext = movestring(m, p);
    move check{};
    if (parsemove(p, shorttext, check) && check == m) return shorttext;
    std::vector<int> path;
    if (!capturepath(p, m, path)) return shorttext;
    std::string text;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) text += 'x';
        text += std::to_string(squarenumber(path[i]));
    }
    if (parsemove(p, text, check) && check == m) return text;
    return shorttext;
}

bool appendpdn(const std::string& file, const pdngame& game) {
    std::ofstream out(file, std::ios::app);
    char date[16] = "????.??.??";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* t = std::localtime(&now)) std::strftime(date, sizeof date, "%Y.%m.%d", t);
    out << "[Event \"" << game.event << "\"]\n[Date \"" << date << "\"]\n[Black \"" << game.black << "\"]\n[White \""
        << game.white << "\"]\n[Result \"" << game.result << "\"]\n";
    if (game.fromfen) out << "[FEN \"" << positiontext(game.first) << "\"]\n";
    out << "\n";
    std::string line;
    const bool whitefirst = game.first.color == WHITE;
    for (size_t i = 0; i < game.moves.size(); ++i) {
        std::string item;
        const size_t half = i + (whitefirst ? 1 : 0);
        if (half % 2 == 0) item = std::to_string(1 + static_cast<int>(half / 2)) + ". ";
        else if (i == 0) item = "1... ";
        item += game.moves[i];
        if (line.size() + item.size() + 1 > 79) {
            out << line << "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    if (line.size() + game.result.size() + 1 > 79) {
        out << line << "\n";
        line.clear();
    }
    out << line << (line.empty() ? "" : " ") << game.result << "\n\n";
    return static_cast<bool>(out);
}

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
    for (bool firstmove = true;; firstmove = false) {
        movelist list;
        if (legalmoves(p, list) == 0) {
            result = p.color == BLACK ? "0-1" : "1-0";
            reason = p.color == BLACK ? "black cannot move" : "white cannot move";
            break;
        }
        if (plies >= MAXGAMEPLIES) break;
        const position before = p;
        const int claim = enginemove(p, seconds, firstmove ? INFO_NEWGAME : 0, status, &flag);
        move played{};
        if (!findplayed(before, p, played)) {
            std::fprintf(stderr, "vorn: the engine's move in %s is not legal\n", positiontext(before).c_str());
            return 1;
        }
        record.push_back(recordtext(before, played));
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

// Reads every game of a PDN file, replays its moves and checks that each is
// legal and that a game ending in a position without moves has the right result.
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
    const std::string text = buffer.str();
    int games = 0, bad = 0;
    size_t at = 0;
    while (at < text.size()) {
        // Tags.
        std::string tagresult, fen;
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
            if (name == "Result") tagresult = value;
            if (name == "FEN") fen = value;
            sawtag = true;
            at = end + 1;
        }
        if (!sawtag) break;
        ++games;
        position p = startposition();
        std::string error;
        if (!fen.empty() && !parsepositiontext(fen, p, error)) {
            std::printf("game %d: bad FEN \"%s\": %s\n", games, fen.c_str(), error.c_str());
            ++bad;
        }
        // Moves up to the result token.
        std::string movetoken, endresult;
        int plies = 0;
        bool legal = true;
        while (at < text.size() && text[at] != '[') {
            size_t end = at;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
            std::string token = text.substr(at, end - at);
            at = end;
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
            if (token.empty()) continue;
            if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") {
                endresult = token;
                break;
            }
            const size_t dot = token.rfind('.');
            if (dot != std::string::npos) token = token.substr(dot + 1);
            if (token.empty()) continue;
            move m{};
            if (!parsemove(p, token, m)) {
                std::printf("game %d: move %d \"%s\" is not legal in %s\n", games, plies + 1, token.c_str(),
                            positiontext(p).c_str());
                legal = false;
                break;
            }
            makemove(p, m);
            ++plies;
        }
        bool ok = legal && !endresult.empty() && endresult == tagresult && endresult != "*";
        movelist list;
        if (ok && legalmoves(p, list) == 0) ok = endresult == (p.color == BLACK ? "0-1" : "1-0");
        if (!ok) ++bad;
        std::printf("game %d: %d plies, result %s%s\n", games, plies, endresult.c_str(), ok ? "" : "  BAD");
        // Skip to the next game.
        while (at < text.size() && text[at] != '[') ++at;
    }
    std::printf("%d games, %d bad\n", games, bad);
    return bad == 0 && games > 0 ? 0 : 1;
}

}  // namespace vorn::cli
