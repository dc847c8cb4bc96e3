// The JSON API of vorn serve.
#include "serve/api.h"

#include <cmath>
#include <sstream>

#include "board/fen.h"
#include "board/notation.h"
#include "game/claims.h"
#include "game/openings.h"
#include "game/pdn.h"
#include "game/record.h"
#include "interface/settingtable.h"
#include "serve/enginesession.h"
#include "serve/gamerules.h"
#include "serve/webfiles.h"

namespace vorn::serve {
namespace {

using nlohmann::json;

// How long a stop waits for the engine to become idle.
constexpr int STOPWAITMS = 5000;

// The body as a JSON object, or the answer that says why it is not one.
bool readobject(const std::string& body, json& j, answer& refused) {
    if (body.size() > BODYLIMIT) {
        refused = failure(400, "the request body is larger than " + std::to_string(BODYLIMIT) + " bytes");
        return false;
    }
    j = json::parse(body, nullptr, false);
    if (j.is_discarded()) {
        refused = failure(400, "the request body is not valid JSON");
        return false;
    }
    if (!j.is_object()) {
        refused = failure(400, "the request body must be a JSON object");
        return false;
    }
    return true;
}

// Refuses members that the request does not know.
bool knownmembers(const json& j, std::initializer_list<const char*> names, answer& refused) {
    for (const auto& item : j.items()) {
        bool known = false;
        for (const char* n : names) known = known || item.key() == n;
        if (!known) {
            refused = failure(400, "unknown member \"" + item.key() + "\"");
            return false;
        }
    }
    return true;
}

bool readposition(const json& j, const char* name, position& p, answer& refused) {
    if (!j.contains(name)) {
        refused = failure(400, std::string("the member \"") + name + "\" (a position text) is missing");
        return false;
    }
    if (!j[name].is_string()) {
        refused = failure(400, std::string("\"") + name + "\" must be a position text");
        return false;
    }
    std::string error;
    if (!readfen(j[name].get<std::string>(), p, error)) {
        refused = failure(400, std::string("\"") + name + "\": " + error);
        return false;
    }
    return true;
}

// The game: the positions of "history" (oldest first, when given) and then
// the one of "fen", each following the one before by a legal move. A history
// that already ends with the current position is taken as it is.
bool readgame(const json& j, std::vector<position>& game, answer& refused) {
    position now;
    if (!readposition(j, "fen", now, refused)) return false;
    game.clear();
    if (j.contains("history")) {
        const json& h = j["history"];
        if (!h.is_array()) {
            refused = failure(400, "\"history\" must be a list of position texts");
            return false;
        }
        if (h.size() > GAMELIMIT) {
            refused = failure(400, "\"history\" holds more than " + std::to_string(GAMELIMIT) + " positions");
            return false;
        }
        for (size_t i = 0; i < h.size(); ++i) {
            std::string error;
            position p;
            if (!h[i].is_string() || !readfen(h[i].get<std::string>(), p, error)) {
                refused = failure(400, "\"history\" item " + std::to_string(i) + ": " +
                                           (h[i].is_string() ? error : "not a position text"));
                return false;
            }
            game.push_back(p);
        }
    }
    if (game.empty() || !(game.back() == now) || game.back().color != now.color) game.push_back(now);
    std::string error;
    if (!checkgame(game, error)) {
        refused = failure(400, "\"history\": " + error);
        return false;
    }
    return true;
}

json pathjson(const std::vector<int>& path) {
    json a = json::array();
    for (int s : path) a.push_back(s);
    return a;
}

void addresult(json& body, const gameend& end) {
    if (!end.over) return;
    body["result"] = end.result;
    body["reason"] = end.reason;
}

const char* sidename(int color) { return color == BLACK ? "black" : "white"; }

answer busy(const std::string& holder) {
    return failure(409, "the engine is busy with " + holder + "; stop it or wait");
}

// The stored settings as the engine reports them; the caller holds the engine.
void readsettings(json& body) {
    for (const settingrow& s : settingrows()) {
        std::string reply;
        enginecommand(std::string("get ") + s.name, reply);
        if (s.kind == settingkind::number) body[s.name] = std::atoi(reply.c_str());
        else body[s.name] = reply;
    }
    body["learned"] = learnedevaluationloaded();
}

// PDN records as JSON and back.

// Side lines nest at most as deep as the reader reads them; a record holds
// at most this many moves in all its lines.
constexpr int PDNDEPTHLIMIT = 64;
constexpr size_t PDNMOVELIMIT = 20 * GAMELIMIT;

json linejson(const pdnline& line, position p);

json movejson(const pdnmove& m, const position& before) {
    legalmove played;
    findmove(before, aftermove(before, m.m), played);
    json variations = json::array();
    for (const pdnline& v : m.variations) variations.push_back(linejson(v, before));
    return {{"text", played.text}, {"path", pathjson(played.path)}, {"fen", positiontext(played.after)},
            {"mark", m.mark},      {"nags", m.nags},                {"comments", m.comments},
            {"variations", variations}};
}

json linejson(const pdnline& line, position p) {
    json moves = json::array();
    for (const pdnmove& m : line.moves) {
        moves.push_back(movejson(m, p));
        makemove(p, m.m);
    }
    return {{"comments", line.comments}, {"moves", moves}};
}

json gamejson(const pdnrecord& g) {
    json tags = json::array();
    for (const pdntag& t : g.tags) tags.push_back(json::array({t.name, t.value}));
    json problems = json::array();
    for (const pdnproblem& p : g.problems) {
        problems.push_back(
            {{"error", p.error}, {"line", p.line}, {"text", p.text}, {"message", problemmessage(g, p)}});
    }
    const json line = linejson(g.line, g.first);
    return {{"number", g.number},       {"name", gamename(g)},         {"tags", tags},
            {"fen", positiontext(g.first)}, {"comments", line["comments"]}, {"moves", line["moves"]},
            {"result", recordresult(g)}, {"sound", g.sound},             {"problems", problems}};
}

// The strings of an optional member that must be a list of them.
bool readstrings(const json& j, const char* name, std::vector<std::string>& out, std::string& error) {
    out.clear();
    if (!j.contains(name)) return true;
    if (!j[name].is_array()) {
        error = std::string("\"") + name + "\" must be a list of texts";
        return false;
    }
    for (const json& item : j[name]) {
        if (!item.is_string()) {
            error = std::string("\"") + name + "\" must be a list of texts";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

// What the JSON of a line is read with: the moves read so far in all lines.
struct pdnjsonreading {
    size_t moves = 0;
    std::string error;
};

bool readjsonline(const json& j, position p, int depth, pdnline& line, pdnjsonreading& r);

bool readjsonmove(const json& j, position& p, int depth, pdnmove& m, pdnjsonreading& r) {
    const std::string where = depth == 0 ? "the main line" : "a side line";
    if (!j.is_object() || !j.contains("text") || !j["text"].is_string()) {
        r.error = "a move of " + where + " is not an object with its \"text\"";
        return false;
    }
    const std::string text = j["text"].get<std::string>();
    if (text.size() > 64 || !parsemove(p, text, m.m)) {
        const std::string shown = text.substr(0, 64);
        r.error = "the move \"" + shown + "\" of " + where + " is not legal in " + positiontext(p);
        return false;
    }
    if (j.contains("mark")) {
        if (!j["mark"].is_string()) {
            r.error = "the mark of " + text + " must be a text";
            return false;
        }
        m.mark = j["mark"].get<std::string>();
    }
    if (j.contains("nags")) {
        for (const json& n : j["nags"].is_array() ? j["nags"] : json::array({nullptr})) {
            if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 999) {
                r.error = "the NAGs of " + text + " must be a list of numbers from 0 to 999";
                return false;
            }
            m.nags.push_back(static_cast<int>(n.get<long long>()));
        }
    }
    if (!readstrings(j, "comments", m.comments, r.error)) return false;
    for (std::string& c : m.comments) c = commentwords(c);
    if (j.contains("variations")) {
        if (!j["variations"].is_array()) {
            r.error = "the side lines of " + text + " must be a list";
            return false;
        }
        for (const json& v : j["variations"]) {
            pdnline side;
            if (!readjsonline(v, p, depth + 1, side, r)) return false;
            m.variations.push_back(std::move(side));
        }
    }
    makemove(p, m.m);
    return true;
}

bool readjsonline(const json& j, position p, int depth, pdnline& line, pdnjsonreading& r) {
    if (depth > PDNDEPTHLIMIT) {
        r.error = "side lines nest more than " + std::to_string(PDNDEPTHLIMIT) + " deep";
        return false;
    }
    if (!j.is_object()) {
        r.error = "a side line must be an object with its \"moves\"";
        return false;
    }
    if (!readstrings(j, "comments", line.comments, r.error)) return false;
    for (std::string& c : line.comments) c = commentwords(c);
    if (!j.contains("moves")) return true;
    if (!j["moves"].is_array()) {
        r.error = "\"moves\" must be a list of moves";
        return false;
    }
    for (const json& item : j["moves"]) {
        if (++r.moves > PDNMOVELIMIT) {
            r.error = "the game holds more than " + std::to_string(PDNMOVELIMIT) + " moves";
            return false;
        }
        pdnmove m;
        if (!readjsonmove(item, p, depth, m, r)) return false;
        line.moves.push_back(std::move(m));
    }
    return true;
}

// The tags of a write request, without FEN and SetUp: those come from the
// first position.
bool readjsontags(const json& j, pdnrecord& g, std::string& error) {
    if (!j.contains("tags")) return true;
    if (!j["tags"].is_array()) {
        error = "\"tags\" must be a list of [name, value] pairs";
        return false;
    }
    for (const json& t : j["tags"]) {
        if (!t.is_array() || t.size() != 2 || !t[0].is_string() || !t[1].is_string()) {
            error = "\"tags\" must be a list of [name, value] pairs";
            return false;
        }
        const std::string name = t[0].get<std::string>();
        if (name.empty() || name.find_first_of(" \t\r\n\"[]") != std::string::npos) {
            const std::string shown = name.substr(0, 64);
            error = "the tag name \"" + shown + "\" is not a word";
            return false;
        }
        if (name == "FEN" || name == "SetUp") continue;
        g.tags.push_back({name, t[1].get<std::string>()});
    }
    return true;
}

}  // namespace

answer failure(int status, const std::string& message) {
    answer a;
    a.status = status;
    a.body["error"] = message;
    return a;
}

std::string jsontext(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json statusjson(const statusline& s) {
    json j;
    j["text"] = s.text;
    j["depth"] = s.depth ? json(*s.depth) : json(nullptr);
    j["time"] = s.seconds ? json(*s.seconds) : json(nullptr);
    j["value"] = s.value ? json(*s.value) : json(nullptr);
    j["bound"] = s.bound ? json(std::string(1, s.bound)) : json(nullptr);
    j["nodes"] = s.nodes ? json(*s.nodes) : json(nullptr);
    j["pv"] = s.pv;
    return j;
}

answer movesrequest(const std::string& body) {
    answer a;
    json j;
    std::vector<position> game;
    if (!readobject(body, j, a) || !knownmembers(j, {"fen", "history"}, a) || !readgame(j, game, a)) return a;
    const position& p = game.back();
    json moves = json::array();
    bool captures = false;
    for (const legalmove& l : legalmovelist(p)) {
        captures = iscapture(l.m, p.color);
        moves.push_back({{"text", l.text}, {"path", pathjson(l.path)}, {"fen", positiontext(l.after)}});
    }
    a.body["fen"] = positiontext(p);
    a.body["side"] = sidename(p.color);
    a.body["captures"] = captures;
    a.body["moves"] = moves;
    addresult(a.body, gameresult(game));
    return a;
}

namespace {

// The "time" member, when there is one: seconds within the limits of a
// move. False, with the refusal, for anything else.
bool readmovetime(const json& j, double& seconds, answer& refused) {
    if (!j.contains("time")) return true;
    if (!j["time"].is_number()) {
        refused = failure(400, "\"time\" must be a number of seconds");
        return false;
    }
    seconds = j["time"].get<double>();
    if (!std::isfinite(seconds) || seconds < MOVETIMEMIN || seconds > MOVETIMEMAX) {
        std::ostringstream text;
        text << "\"time\" must be from " << MOVETIMEMIN << " to " << MOVETIMEMAX << " seconds";
        refused = failure(400, text.str());
        return false;
    }
    return true;
}

}  // namespace

answer moverequest(const std::string& body) {
    answer a;
    json j;
    std::vector<position> game;
    if (!readobject(body, j, a) || !knownmembers(j, {"fen", "history", "time"}, a) || !readgame(j, game, a)) return a;
    double seconds = 1;
    if (!readmovetime(j, seconds, a)) return a;
    const position before = game.back();
    if (legalmovelist(before).empty()) return failure(400, std::string("the side to move (") + sidename(before.color) + ") has no move");
    std::string holder;
    if (!begintask("a move", holder)) return busy(holder);
    const enginereply r = sessionmove(game, seconds);
    endtask();
    legalmove played;
    if (!findmove(before, r.after, played)) {
        return failure(500, "the engine gave no legal move: " + r.status);
    }
    const statusline s = readstatus(r.status);
    a.body["move"] = played.text;
    a.body["path"] = pathjson(played.path);
    a.body["fen"] = positiontext(r.after);
    a.body["value"] = s.value ? json(*s.value) : json(nullptr);
    const char* claim = claimname(r.claim);
    a.body["claim"] = claim ? json(claim) : json(nullptr);
    a.body["status"] = r.status;
    a.body["line"] = statusjson(s);
    a.body["searchms"] = 1000 * r.searchseconds;
    game.push_back(r.after);
    addresult(a.body, gameresult(game));
    return a;
}

answer replayrequest(const std::string& body) {
    answer a;
    json j;
    position p;
    if (!readobject(body, j, a) || !knownmembers(j, {"fen", "moves"}, a) || !readposition(j, "fen", p, a)) return a;
    if (!j.contains("moves") || !j["moves"].is_array()) return failure(400, "\"moves\" must be a list of move texts");
    const json& list = j["moves"];
    if (list.size() > GAMELIMIT) return failure(400, "\"moves\" holds more than " + std::to_string(GAMELIMIT) + " moves");
    json positions = json::array({positiontext(p)});
    json moves = json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) return failure(400, "move " + std::to_string(i + 1) + " is not a move text");
        const std::string text = list[i].get<std::string>();
        move m{};
        if (text.size() > 64 || !parsemove(p, text, m)) {
            return failure(400, "move " + std::to_string(i + 1) + " \"" + text.substr(0, 64) + "\" is not legal in " +
                                    positiontext(p));
        }
        legalmove played;
        findmove(p, aftermove(p, m), played);
        moves.push_back({{"text", played.text}, {"path", pathjson(played.path)}});
        p = aftermove(p, m);
        positions.push_back(positiontext(p));
    }
    a.body["positions"] = positions;
    a.body["moves"] = moves;
    return a;
}

answer pdnreadrequest(const std::string& body) {
    answer a;
    json j;
    if (!readobject(body, j, a) || !knownmembers(j, {"text"}, a)) return a;
    if (!j.contains("text") || !j["text"].is_string()) return failure(400, "\"text\" must be the PDN text");
    json games = json::array();
    for (const pdnrecord& g : readpdn(j["text"].get<std::string>())) games.push_back(gamejson(g));
    a.body["games"] = games;
    return a;
}

answer pdnwriterequest(const std::string& body) {
    answer a;
    json j;
    pdnrecord g;
    if (!readobject(body, j, a) || !knownmembers(j, {"tags", "fen", "comments", "moves", "result"}, a) ||
        !readposition(j, "fen", g.first, a)) {
        return a;
    }
    std::string error;
    if (!readjsontags(j, g, error)) return failure(400, error);
    if (!(g.first == startposition())) {
        g.tags.push_back({"SetUp", "1"});
        g.tags.push_back({"FEN", positiontext(g.first)});
    }
    pdnjsonreading r;
    if (!readjsonline(j, g.first, 0, g.line, r)) return failure(400, r.error);
    const json result = j.contains("result") ? j["result"] : json("*");
    if (!result.is_string() || resultoutcome(result.get<std::string>()) == pdnoutcome::notaresult) {
        return failure(400, "\"result\" must be a result: 1-0, 0-1, 1/2-1/2, *, 2-0, 0-2, 1-1 or 0-0");
    }
    g.endresult = result.get<std::string>();
    const std::string text = writepdn(g);
    // What is written must read back as this game.
    const std::vector<pdnrecord> back = readpdn(text);
    if (back.size() != 1 || !back[0].sound || !samegame(back[0], g)) {
        const std::string why = back.size() == 1 && !back[0].problems.empty() ? back[0].problems[0].text
                                                                               : "it does not read back as written";
        return failure(400, "the game cannot be written as PDN: " + why);
    }
    a.body["text"] = text;
    return a;
}

answer openingsrequest() {
    answer a;
    json openings = json::array();
    const webfile* f = findwebfile("/openings.txt");
    if (f != nullptr) {
        std::istringstream lines{std::string(filetext(*f))};
        for (std::string line; std::getline(lines, line);) {
            opening o;
            std::string error;
            // The page offers only the openings that read.
            if (skippedline(line) || !readopening(line, o, error) || o.moves.empty()) continue;
            position p = startposition();
            json moves = json::array();
            json positions = json::array({positiontext(p)});
            for (const move& m : o.moves) {
                moves.push_back(recordtext(p, m));
                makemove(p, m);
                positions.push_back(positiontext(p));
            }
            openings.push_back({{"text", line}, {"moves", moves}, {"positions", positions}});
        }
    }
    a.body["openings"] = openings;
    return a;
}

answer settingsrequest() {
    std::string holder;
    if (!begintask("a command", holder)) return busy(holder);
    answer a;
    readsettings(a.body);
    endtask();
    return a;
}

answer changesettingsrequest(const std::string& body) {
    answer a;
    json j;
    if (!readobject(body, j, a)) return a;
    // Every value is checked before any is set: a bad request changes nothing.
    std::vector<std::pair<const settingrow*, int>> changes;
    for (const auto& item : j.items()) {
        const settingrow* found = findsetting(item.key());
        if (found == nullptr) return failure(400, "unknown setting \"" + item.key() + "\"");
        if (found->kind != settingkind::number) {
            return failure(400, "\"" + item.key() + "\" names a folder and is not set through the server; use vorn "
                                "command \"set " + item.key() + " PATH\"");
        }
        const json& v = item.value();
        const int high = settinghigh(*found);
        if (!v.is_number_integer() || v.get<long long>() < found->low || v.get<long long>() > high) {
            return failure(400, "\"" + item.key() + "\" must be a whole number from " + std::to_string(found->low) +
                                    " to " + std::to_string(high));
        }
        changes.emplace_back(found, static_cast<int>(v.get<long long>()));
    }
    if (changes.empty()) return failure(400, "no setting given (" + settingnames() + ")");
    std::string holder;
    if (!begintask("a command", holder)) return busy(holder);
    // A failed command (the store cannot be written, no memory for the
    // table) puts back what the request had already changed.
    json previous;
    readsettings(previous);
    json replies = json::array();
    for (size_t i = 0; i < changes.size(); ++i) {
        const settingrow* s = changes[i].first;
        std::string reply;
        enginecommand(std::string("set ") + s->name + " " + std::to_string(changes[i].second), reply);
        replies.push_back(reply);
        if (reply.find("Cannot access") != std::string::npos || reply.find("Not enough memory") != std::string::npos) {
            for (size_t k = 0; k <= i; ++k) {
                // An engine of another build may read back what no setting
                // takes (an older one gives the cache in use, 0 before it
                // starts): that is not put back.
                const settingrow* r = changes[k].first;
                const int old = previous[r->name].get<int>();
                if (old < r->low || old > settinghigh(*r)) continue;
                std::string ignored;
                enginecommand(std::string("set ") + r->name + " " + std::to_string(old), ignored);
            }
            endtask();
            return failure(500, std::string("setting ") + s->name + " failed: " + reply);
        }
    }
    readsettings(a.body);
    endtask();
    a.body["replies"] = replies;
    return a;
}

answer stoprequest() {
    double waited = 0;
    bool idle = false;
    answer a;
    a.body["stopped"] = stopsearch(STOPWAITMS, waited, idle);
    a.body["idle"] = idle;
    a.body["ms"] = waited;
    return a;
}

answer statusrequest() {
    answer a;
    const std::string task = currenttask();
    a.body["busy"] = !task.empty();
    a.body["task"] = task;
    a.body["line"] = statusjson(readstatus(livestatus()));
    return a;
}

answer linesrequest(const std::string& body) {
    answer a;
    json j;
    position p;
    if (!readobject(body, j, a) || !knownmembers(j, {"fen", "lines", "time"}, a) || !readposition(j, "fen", p, a)) return a;
    int lines = 3;
    if (j.contains("lines")) {
        if (!j["lines"].is_number_integer() || j["lines"].get<int64_t>() < 1 || j["lines"].get<int64_t>() > 50)
            return failure(400, "\"lines\" must be a whole number from 1 to 50");
        lines = static_cast<int>(j["lines"].get<int64_t>());
    }
    double seconds = 1;
    if (!readmovetime(j, seconds, a)) return a;
    if (legalmovelist(p).empty()) return failure(400, std::string("the side to move (") + sidename(p.color) + ") has no move");
    std::string holder;
    if (!begintask("the best lines", holder)) return busy(holder);
    const std::vector<analysedmove> found = bestlines(p, seconds);
    endtask();
    json list = json::array();
    for (size_t i = 0; i < found.size() && static_cast<int>(i) < lines; ++i) {
        list.push_back({{"move", found[i].move}, {"value", found[i].value}, {"line", linefromstatus(found[i].status)}});
    }
    a.body["lines"] = list;
    return a;
}

answer beginanalysisrequest(const std::string& fen) {
    position p;
    std::string error;
    if (!readfen(fen, p, error)) return failure(400, "\"fen\": " + error);
    if (legalmovelist(p).empty()) return failure(400, std::string("the side to move (") + sidename(p.color) + ") has no move");
    std::string holder;
    if (!begintask("an analysis", holder)) return busy(holder);
    startanalysis(p);
    answer a;
    a.body["fen"] = positiontext(p);
    return a;
}

}  // namespace vorn::serve
