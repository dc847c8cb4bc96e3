// vorn serve's API requests, as a page (or anyone on this machine) sends
// them: the first byte picks the request, the rest is its body (or the Host
// header a request names). Every answer is a JSON object with 200 or 400, a
// refusal names what was wrong, a refused settings request sends the engine
// no set command, every move the API names is legal, a PDN record written
// reads back as one sound game, and a Host accepted is exactly one of the
// server's names. The engine is a stand-in that plays the first legal move
// at once, so that only the server's own handling is fuzzed.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"
#include "fuzz/kit/fuzzkit.h"
#include "game/pdn.h"
#include "interface/hostboard.h"
#include "serve/api.h"
#include "serve/enginesession.h"
#include "serve/gamerules.h"
#include "serve/hostcheck.h"

namespace {

using namespace vorn;
using nlohmann::json;

std::vector<std::string> commandssent;

int VORN_CALL firstmove(int board[8][8], int color, double, char* status, int*, int) {
    position p{};
    boardtoposition(board, p);
    p.color = color;
    movelist list;
    if (legalmoves(p, list) > 0) {
        makemove(p, list.moves[0]);
        positiontoboard(p, board);
    }
    std::snprintf(status, VORN_STATUSTEXTSIZE, "depth 1/1/1.0  time 0.00s  value=0  nodes 1  1kN/s  db 0%% cut 0%% pv ");
    return VORN_UNKNOWN;
}

int VORN_CALL command(const char* text, char* reply) {
    commandssent.emplace_back(text);
    std::snprintf(reply, VORN_REPLYSIZE, "%s", std::strncmp(text, "get ", 4) == 0 ? "3" : "done");
    return 1;
}

int VORN_CALL novalue(const vorn_position*, void*, int, int, double, int* evaluation) {
    if (evaluation) *evaluation = 0;
    return 0;
}

bool hassetcommand() {
    for (const std::string& c : commandssent) {
        if (c.rfind("set ", 0) == 0) return true;
    }
    return false;
}

// The moves an answer names are legal in the position it names.
void checkmoves(const json& body) {
    position p;
    std::string error;
    FUZZCHECK(body["fen"].is_string() && serve::readfen(body["fen"].get<std::string>(), p, error),
              "an answer names an unreadable position");
    const std::vector<legalmove> legal = legalmovelist(p);
    FUZZCHECK(body["moves"].size() == legal.size(), "%zu moves named, %zu legal", body["moves"].size(), legal.size());
    for (size_t i = 0; i < legal.size(); ++i) {
        const json& m = body["moves"][i];
        move parsed{};
        FUZZCHECK(parsemove(p, m["text"].get<std::string>(), parsed) && parsed == legal[i].m,
                  "the move text \"%s\" does not read back as its move", m["text"].get<std::string>().c_str());
        FUZZCHECK(m["path"].size() >= 2, "a path of %zu squares", m["path"].size());
    }
}

// Each move of a line of /api/pdn/read's game is legal where it is played,
// and its "fen" is the position it leads to; side lines from the position
// before their move.
void checkline(const json& line, position p) {
    for (const json& m : line["moves"]) {
        move parsed{};
        FUZZCHECK(parsemove(p, m["text"].get<std::string>(), parsed), "the PDN move \"%s\" is not legal",
                  m["text"].get<std::string>().c_str());
        for (const json& v : m["variations"]) checkline(v, p);
        makemove(p, parsed);
        FUZZCHECK(m["fen"].get<std::string>() == positiontext(p), "a PDN move names another position than its own");
    }
}

void checkgame(const json& game) {
    position first;
    std::string error;
    FUZZCHECK(serve::readfen(game["fen"].get<std::string>(), first, error), "a PDN game names an unreadable position");
    checkline(game, first);
}

void checkpdnread(const json& body) {
    if (body.contains("games")) {
        for (const json& g : body["games"]) checkgame(g);
        return;
    }
    FUZZCHECK(body["list"].is_array(), "a game read without the list of games");
    if (!body["game"].is_null()) checkgame(body["game"]);
    FUZZCHECK(body["game"].is_null() == body["list"].empty(), "a game of a text that lists none, or none of one");
}

void checkpdnwrite(const json& body) {
    const std::vector<pdnrecord> back = readpdn(body["text"].get<std::string>());
    FUZZCHECK(back.size() == 1 && back[0].sound, "a PDN record written does not read back as one sound game");
}

// The server listens on 127.0.0.1 port 8123: a Host it accepts is one of its
// names, in any case, with nothing or ":8123" after it.
void checkhost(const std::string& host) {
    if (!serve::acceptedhost(serve::servernames("127.0.0.1", 8123), host)) return;
    std::string name = host.size() > 5 && host.substr(host.size() - 5) == ":8123" ? host.substr(0, host.size() - 5) : host;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    FUZZCHECK(name == "localhost" || name == "127.0.0.1" || name == "[::1]", "the Host \"%s\" was accepted", host.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    serve::initsession(serve::engineapi{firstmove, command, novalue, nullptr, nullptr, nullptr, serve::localdatabaseview});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return -1;
    const std::string body = vorn::fuzz::inputtext(data + 1, size - 1);
    commandssent.clear();
    serve::answer a;
    const int request = data[0] % 10;
    switch (request) {
        case 0: a = serve::movesrequest(body); break;
        case 1: a = serve::moverequest(body); break;
        case 2: a = serve::replayrequest(body); break;
        case 3: a = serve::changesettingsrequest(body); break;
        case 5: a = serve::pdnreadrequest(body); break;
        case 6: a = serve::pdnwriterequest(body); break;
        // The stand-in offers no search of every move: an empty list.
        case 7: a = serve::linesrequest(body); break;
        case 8: checkhost(body); return 0;
        case 9: a = serve::databaserequest(body); break;
        default: {
            a = serve::beginanalysisrequest(body);
            // The stand-in ends the analysis at once; wait for the thread.
            std::string result;
            while (a.status == 200 && !serve::analysisended(result)) {
            }
            break;
        }
    }
    FUZZCHECK(a.status == 200 || a.status == 400, "HTTP %d for request %d", a.status, request);
    FUZZCHECK(a.body.is_object(), "an answer that is not an object");
    const std::string text = serve::jsontext(a.body);
    FUZZCHECK(!json::parse(text, nullptr, false).is_discarded(), "an answer that is not JSON: %s", text.c_str());
    if (a.status == 400) {
        FUZZCHECK(a.body["error"].is_string() && !a.body["error"].get<std::string>().empty(), "a refusal without a message");
        FUZZCHECK(request != 3 || !hassetcommand(), "a refused settings request changed a setting");
        return 0;
    }
    if (request == 0) checkmoves(a.body);
    if (request == 5) checkpdnread(a.body);
    if (request == 6) checkpdnwrite(a.body);
    if (request == 1) {
        position before, after;
        std::string error;
        const json j = json::parse(body, nullptr, false);
        FUZZCHECK(serve::readfen(j["fen"].get<std::string>(), before, error), "a move for an unreadable position");
        FUZZCHECK(serve::readfen(a.body["fen"].get<std::string>(), after, error), "the engine's move names no position");
        legalmove played;
        FUZZCHECK(findmove(before, after, played), "the answer's position is no legal move away");
    }
    return 0;
}
