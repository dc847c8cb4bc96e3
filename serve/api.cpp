// The JSON API of vorn serve.
#include "serve/api.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "board/fen.h"
#include "board/notation.h"
#include "game/claims.h"
#include "game/openings.h"
#include "game/pdn.h"
#include "game/record.h"
#include "interface/settingtable.h"
#include "serve/databaseview.h"
#include "serve/enginesession.h"
#include "serve/gamerules.h"
#include "serve/pdnjson.h"
#include "serve/webfiles.h"

namespace vorn::serve {
namespace {

using nlohmann::json;

// The body as a JSON object, or the answer that says why it is not one.
bool readobject(const std::string& body, json& j, answer& refused, size_t limit = BODYLIMIT) {
    // The size is tested before parsing, so an oversized body costs no parse. A body of exactly
    // limit bytes still passes.
    if (body.size() > limit) {
        refused = failure(400, "the request body is larger than " + std::to_string(limit) + " bytes");
        return false;
    }
    // With exceptions switched off, the parser hands back a discarded value for bad text, which
    // the next test turns into a refusal.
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
    // A misspelt optional member is refused here; otherwise the request would quietly run with the
    // default in its place.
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
    // The type is tested before get, which throws on a value of another type. The presence test
    // has to come first of all, because indexing a const object with a missing key is undefined.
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
            // Items are numbered from 0 in the message. For an item that is not a string readfen
            // never runs and error stays empty, so fixed words take its place.
            if (!h[i].is_string() || !readfen(h[i].get<std::string>(), p, error)) {
                refused = failure(400, "\"history\" item " + std::to_string(i) + ": " +
                                           (h[i].is_string() ? error : "not a position text"));
                return false;
            }
            game.push_back(p);
        }
    }
    // History A, B with "fen" B stays A, B; with "fen" C it becomes A, B, C. Without a history the
    // game is the one position. The game is therefore never empty on success, and callers can take
    // game.back() as the current position.
    if (game.empty() || !(game.back() == now) || game.back().color != now.color) game.push_back(now);
    std::string error;
    if (!checkgame(game, error)) {
        refused = failure(400, "\"history\": " + error);
        return false;
    }
    return true;
}

// While the game goes on neither member is added, so a client tells an unfinished game by their
// absence.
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
    // The engine answers in text. Number settings are turned into JSON numbers, the others stay
    // strings, and each is stored under its own setting name, which changesettingsrequest relies
    // on to look up old values.
    for (const settingrow& s : settingrows()) {
        std::string reply;
        enginecommand(std::string("get ") + s.name, reply);
        if (s.kind == settingkind::number) body[s.name] = std::atoi(reply.c_str());
        else body[s.name] = reply;
    }
    body["learned"] = learnedevaluationloaded();
}

}  // namespace

// The larger limit given here for reading PDN must agree with the one pdnreadrequest passes to
// readobject.
size_t bodylimit(const std::string& path) { return path == "/api/pdn/read" ? PDNBODYLIMIT : BODYLIMIT; }

answer failure(int status, const std::string& message) {
    answer a;
    a.status = status;
    a.body["error"] = message;
    return a;
}

// By default dump throws on a string that is not valid UTF-8. The replace handler puts a
// replacement character there instead, so text from the engine or a PDN file cannot make the
// answer fail. The -1 keeps the output on one line.
std::string jsontext(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json statusjson(const statusline& s) {
    json j;
    j["text"] = s.text;
    // A figure the status text lacks becomes null, not 0, so a value of 0 stays distinct from no
    // value at all.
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
    // The chain stops at the first refusal, which that step has already written into a. The order
    // matters: the later steps look up members and need j to be an object.
    if (!readobject(body, j, a) || !knownmembers(j, {"fen", "history"}, a) || !readgame(j, game, a)) return a;
    const position& p = game.back();
    json moves = json::array();
    bool captures = false;
    for (const legalmove& l : legalmovelist(p)) {
        // Captures are compulsory in draughts, so a legal list is either all captures or has none,
        // and the flag of the last move speaks for the whole list. With no legal move it stays
        // false.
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
    // An absent member leaves seconds untouched, so the caller's default stands.
    if (!j.contains("time")) return true;
    if (!j["time"].is_number()) {
        refused = failure(400, "\"time\" must be a number of seconds");
        return false;
    }
    seconds = j["time"].get<double>();
    // A value that is not a number compares false with both limits and would slip through the
    // range test alone.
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
    // Tested before the engine is taken, so a position without a move never occupies it.
    if (legalmovelist(before).empty()) return failure(400, std::string("the side to move (") + sidename(before.color) + ") has no move");
    std::string holder;
    // The engine is held from here to endtask. No return lies between the two, and a new one there
    // would have to release it first.
    if (!begintask("a move", holder)) return busy(holder);
    const enginereply r = sessionmove(game, seconds);
    endtask();
    legalmove played;
    // The reply holds the position after the move, not the move itself, so the move is recovered
    // by matching that position against the legal moves from before.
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
    // Seconds are rounded to whole milliseconds: 0.5234 gives 523.
    a.body["searchms"] = std::lround(1000 * r.searchseconds);
    // The engine's move joins the game first, so that a game it has just ended is reported in this
    // same answer.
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
    // The start position goes in first, so the list is always one longer than the moves:
    // positions[i] is before move i and positions[i + 1] after it.
    json positions = json::array({positiontext(p)});
    json moves = json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) return failure(400, "move " + std::to_string(i + 1) + " is not a move text");
        const std::string text = list[i].get<std::string>();
        move m{};
        // Overlong text is refused before it reaches the parser, and the message quotes at most 64
        // characters of it. Moves are numbered from 1 here.
        if (text.size() > 64 || !parsemove(p, text, m)) {
            return failure(400, "move " + std::to_string(i + 1) + " \"" + text.substr(0, 64) + "\" is not legal in " +
                                    positiontext(p));
        }
        legalmove played;
        // The text and path sent back come from the matched legal move, not from the request's
        // wording. The match needs p as it was before the move, so it precedes the update of p.
        findmove(p, aftermove(p, m), played);
        moves.push_back({{"text", played.text}, {"path", pathjson(played.path)}});
        p = aftermove(p, m);
        positions.push_back(positiontext(p));
    }
    a.body["positions"] = positions;
    a.body["moves"] = moves;
    return a;
}

namespace {

// Every game of a text in full.
answer everygame(const std::string& text) {
    answer a;
    json games = json::array();
    for (const pdnrecord& g : readpdn(text)) games.push_back(gamejson(g));
    a.body["games"] = games;
    return a;
}

// The list of a text's games and the one numbered in full; a text with no
// game answers an empty list.
answer onegame(const std::string& text, const json& number) {
    const std::vector<pdnrecord> games = readpdn(text);
    const long long count = static_cast<long long>(games.size());
    // With three games 1 to 3 pass, while 0 and 4 are refused. When the text holds no game the
    // upper bound is dropped: any number from 1 up passes and is answered with an empty list and a
    // null game.
    if (!number.is_number_integer() || number.get<long long>() < 1 || (count > 0 && number.get<long long>() > count)) {
        return failure(400, "\"game\" must be the number of a game of the text, from 1 to " +
                                std::to_string(std::max(1LL, count)));
    }
    answer a;
    json list = json::array();
    for (const pdnrecord& g : games) list.push_back(gamesummaryjson(g));
    a.body["list"] = list;
    // Game numbers start at 1 and the vector at 0. The count test comes first because an empty
    // vector has no element to index.
    a.body["game"] = count == 0 ? json(nullptr) : gamejson(games[static_cast<size_t>(number.get<long long>() - 1)]);
    return a;
}

}  // namespace

answer pdnreadrequest(const std::string& body) {
    answer a;
    json j;
    // The parse is allowed the larger PDN limit here; the smaller one is applied further down,
    // only when no game is named.
    if (!readobject(body, j, a, PDNBODYLIMIT) || !knownmembers(j, {"text", "game"}, a)) return a;
    if (!j.contains("text") || !j["text"].is_string()) return failure(400, "\"text\" must be the PDN text");
    const std::string text = j["text"].get<std::string>();
    // This must precede the size test below, since naming a game is what lets a large text
    // through.
    if (j.contains("game")) return onegame(text, j["game"]);
    // Every game in full runs to some fifty times the text: a text of more
    // than one body's size names the game it wants.
    if (body.size() > BODYLIMIT) {
        return failure(400, "the request body is larger than " + std::to_string(BODYLIMIT) +
                                " bytes: name the game to read (\"game\")");
    }
    return everygame(text);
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
    if (!readgamejson(j, g, error)) return failure(400, error);
    // A missing result is taken as "*", the PDN mark for a game without a result, and then passes
    // through the same test as a given one.
    const json result = j.contains("result") ? j["result"] : json("*");
    if (!result.is_string() || resultoutcome(result.get<std::string>()) == pdnoutcome::notaresult) {
        return failure(400, "\"result\" must be a result: 1-0, 0-1, 1/2-1/2, *, 2-0, 0-2, 1-1 or 0-0");
    }
    g.endresult = result.get<std::string>();
    const std::string text = writepdn(g);
    // What is written must read back as this game.
    const std::vector<pdnrecord> back = readpdn(text);
    // The text must yield exactly one game, free of problems and equal to g; a comment or tag that
    // split or altered the game is caught here and not handed to the client.
    if (back.size() != 1 || !back[0].sound || !samegame(back[0], g)) {
        // The reader's first problem is quoted only when one game came back; otherwise no single
        // problem describes the failure and general words are used.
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
    // Without the file the answer is an empty list, not a failure.
    if (f != nullptr) {
        std::istringstream lines{std::string(filetext(*f))};
        for (std::string line; std::getline(lines, line);) {
            opening o;
            std::string error;
            // The page offers only the openings that read.
            if (skippedline(line) || !readopening(line, o, error) || o.moves.empty()) continue;
            // Each opening is replayed from the start position, so no line depends on the one
            // before it. As in replayrequest, positions ends up one longer than moves.
            position p = startposition();
            json moves = json::array();
            json positions = json::array({positiontext(p)});
            for (const move& m : o.moves) {
                // The move's text is made before makemove changes p, because it describes the move
                // from the position it is played in.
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
    // Even reading takes the engine, because readsettings sends it a command for each setting.
    // During a search the request is therefore answered with 409.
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
        // The range is tested on the wide integer, before the cast to int below. After a cast,
        // 4294967297 would have become 1 and could pass as a valid setting.
        if (!v.is_number_integer() || v.get<long long>() < found->low || v.get<long long>() > high) {
            return failure(400, "\"" + item.key() + "\" must be a whole number from " + std::to_string(found->low) +
                                    " to " + std::to_string(high));
        }
        changes.emplace_back(found, static_cast<int>(v.get<long long>()));
    }
    if (changes.empty()) return failure(400, "no setting given (" + settingnames() + ")");
    std::string holder;
    // Taken only after the whole request has been checked, so a bad request is refused with 400
    // even while the engine is busy.
    if (!begintask("a command", holder)) return busy(holder);
    // A failed command (the store cannot be written, no memory for the
    // table) puts back what the request had already changed.
    json previous;
    // The old values must be read before the first set command, since they are what a failure puts
    // back.
    readsettings(previous);
    json replies = json::array();
    for (size_t i = 0; i < changes.size(); ++i) {
        const settingrow* s = changes[i].first;
        std::string reply;
        enginecommand(std::string("set ") + s->name + " " + std::to_string(changes[i].second), reply);
        replies.push_back(reply);
        // Failure is known only from the wording of the reply. If the engine's messages change,
        // these two phrases must change with them, or a failed command would count as done.
        if (reply.find("Cannot access") != std::string::npos || reply.find("Not enough memory") != std::string::npos) {
            // The failing setting is included, as its command may have taken effect in part. If
            // the second of three changes fails, the first and second are put back and the third
            // was never sent.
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
    // The settings are read again instead of echoing the request, so the answer shows what the
    // engine now reports.
    readsettings(a.body);
    endtask();
    a.body["replies"] = replies;
    return a;
}

answer stoprequest() {
    double waited = 0;
    bool idle = false;
    answer a;
    // The engine is not claimed with begintask here: the task to be stopped is holding it, and the
    // request would be refused as busy. The call also fills waited and idle, so both are read only
    // afterwards.
    a.body["stopped"] = stopsearch(STOPWAITMS, waited, idle);
    a.body["idle"] = idle;
    a.body["ms"] = std::lround(waited);
    return a;
}

answer statusrequest() {
    answer a;
    // This too works without begintask, so a client can poll it while a search runs. An empty task
    // name means that nothing holds the engine.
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
    // The number of lines asked does not reach the analysis; it only trims the answer below.
    const std::vector<analysedmove> found = bestlines(p, seconds);
    endtask();
    json list = json::array();
    // The order is the one bestlines gives. With 8 moves found and 3 lines asked the first 3 are
    // sent; with 2 found the list has 2.
    for (size_t i = 0; i < found.size() && static_cast<int>(i) < lines; ++i) {
        // The moves that follow the move: the best line of its status record.
        const std::vector<std::string>& line = found[i].moves;
        list.push_back({{"move", found[i].move}, {"value", found[i].value}, {"line", line}});
    }
    a.body["lines"] = list;
    return a;
}

answer databaserequest(const std::string& body) {
    answer a;
    json j;
    position p;
    if (!readobject(body, j, a) || !knownmembers(j, {"fen"}, a) || !readposition(j, "fen", p, a)) return a;
    std::string holder;
    if (!begintask("a database lookup", holder)) return busy(holder);
    databaseanswer found;
    bool offered = false;
    // Only the lookup needs the engine. Its results land in found and offered, so the words are
    // made after the release.
    const bool covered = databaseview(p, found, offered);
    endtask();
    a.body["covered"] = covered;
    if (!covered) {
        // An uncovered position is a normal answer, not a failure: covered is false, the text
        // tells which of two reasons applies, and no value or move list is sent.
        a.body["text"] = offered ? "beyond the databases" : "the engine offers no database lookup";
        return a;
    }
    a.body["value"] = dbvalueword(found.value);
    a.body["converts"] = found.moves;
    a.body["text"] = databasewords(found);
    json moves = json::array();
    for (const dbmoveverdict& r : found.rows) {
        moves.push_back({{"move", r.text},
                         {"value", dbvalueword(r.value)},
                         {"converts", r.moves},
                         {"text", std::string(dbvalueword(r.value)) + dbdistancewords(r.value, r.moves)}});
    }
    a.body["moves"] = moves;
    return a;
}

answer beginanalysisrequest(const std::string& fen) {
    position p;
    std::string error;
    // The argument is the position text itself, not a JSON body, so the object and member checks
    // of the other requests do not apply.
    if (!readfen(fen, p, error)) return failure(400, "\"fen\": " + error);
    if (legalmovelist(p).empty()) return failure(400, std::string("the side to move (") + sidename(p.color) + ") has no move");
    std::string holder;
    if (!begintask(ANALYSISTASK, holder)) return busy(holder);
    // This function has no endtask, unlike the other requests that take the engine: the release
    // belongs to the analysis, not to the request that began it.
    startanalysis(p);
    answer a;
    a.body["fen"] = positiontext(p);
    return a;
}

}  // namespace vorn::serve
