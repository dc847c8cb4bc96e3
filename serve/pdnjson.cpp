// PDN records in JSON and back.
#include "serve/pdnjson.h"

#include "board/fen.h"
#include "board/notation.h"
#include "game/record.h"
#include "serve/gamerules.h"

namespace vorn::serve {
namespace {

using nlohmann::json;

// Side lines nest at most as deep as the reader reads them; a record holds
// at most this many moves in all its lines.
constexpr int PDNDEPTHLIMIT = 64;
// With GAMELIMIT at 1000 this allows 20000 moves, main line and side lines together.
constexpr size_t PDNMOVELIMIT = 20 * GAMELIMIT;

// Declared ahead because the two writers call each other: a line writes its moves, and a move
// writes its side lines. The position comes by value, so each line plays on its own copy and
// leaves the caller's untouched.
json linejson(const pdnline& line, position p);

json movejson(const pdnmove& m, const position& before) {
    legalmove played;
    // The record holds only the bare move; looking it up by the position it leads to fills in the
    // text, the path and the position after it.
    findmove(before, aftermove(before, m.m), played);
    json variations = json::array();
    // A side line replaces this move rather than following it, so it starts from the position
    // before the move.
    for (const pdnline& v : m.variations) variations.push_back(linejson(v, before));
    return {{"text", played.text}, {"path", pathjson(played.path)}, {"fen", positiontext(played.after)},
            {"mark", m.mark},      {"nags", m.nags},                {"comments", m.comments},
            {"variations", variations}};
}

json linejson(const pdnline& line, position p) {
    json moves = json::array();
    for (const pdnmove& m : line.moves) {
        // Written before the move is made, since movejson needs the position the move is played
        // from.
        moves.push_back(movejson(m, p));
        makemove(p, m.m);
    }
    return {{"comments", line.comments}, {"moves", moves}};
}

// The strings of an optional member that must be a list of them.
bool readstrings(const json& j, const char* name, std::vector<std::string>& out, std::string& error) {
    out.clear();
    // A missing member is an empty list, not an error; a member that is present but null is
    // refused by the next check.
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
    // One counter goes by reference through the whole recursion, so splitting moves over many side
    // lines does not get round the limit.
    size_t moves = 0;
    std::string error;
};

bool readjsonline(const json& j, position p, int depth, pdnline& line, pdnjsonreading& r);

// Reads one move played from p and, only on success, advances p past it. On failure r.error is
// set, m may be partly filled and p is unchanged.
bool readjsonmove(const json& j, position& p, int depth, pdnmove& m, pdnjsonreading& r) {
    const std::string where = depth == 0 ? "the main line" : "a side line";
    if (!j.is_object() || !j.contains("text") || !j["text"].is_string()) {
        r.error = "a move of " + where + " is not an object with its \"text\"";
        return false;
    }
    const std::string text = j["text"].get<std::string>();
    // The length is tested first, so an overlong text never reaches the parser, and the message
    // shows at most 64 characters of it.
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
        // Anything but a list is swapped for a list holding one null, which fails the integer test
        // below and so gets the same message as a bad item.
        for (const json& n : j["nags"].is_array() ? j["nags"] : json::array({nullptr})) {
            // The range is tested as long long, before the cast to int: 4294967297 is refused here
            // instead of being narrowed to a small number.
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
    // Made only after the side lines are read: they start from the position before this move,
    // while the caller's next move needs the one after it.
    makemove(p, m.m);
    return true;
}

bool readjsonline(const json& j, position p, int depth, pdnline& line, pdnjsonreading& r) {
    // The main line is depth 0, so a side line at depth 64 is still read and one at 65 is refused.
    // Testing on entry bounds the recursion however deep the request nests.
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
        // Counted before the move and its side lines are read, so the 20000th move passes and the
        // 20001st stops the reading at once.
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
        // The order matters: the two items may be indexed only once t is known to be a list of
        // exactly two.
        if (!t.is_array() || t.size() != 2 || !t[0].is_string() || !t[1].is_string()) {
            error = "\"tags\" must be a list of [name, value] pairs";
            return false;
        }
        const std::string name = t[0].get<std::string>();
        // A tag is written as [Name "value"], so a blank, quote or bracket inside the name would
        // break that form.
        if (name.empty() || name.find_first_of(" \t\r\n\"[]") != std::string::npos) {
            const std::string shown = name.substr(0, 64);
            error = "the tag name \"" + shown + "\" is not a word";
            return false;
        }
        // Skipped without an error, and only in this exact spelling; readgamejson adds its own
        // pair when the game needs one.
        if (name == "FEN" || name == "SetUp") continue;
        g.tags.push_back({name, t[1].get<std::string>()});
    }
    return true;
}

}  // namespace

json pathjson(const std::vector<int>& path) {
    json a = json::array();
    for (int s : path) a.push_back(s);
    return a;
}

json gamejson(const pdnrecord& g) {
    json tags = json::array();
    for (const pdntag& t : g.tags) tags.push_back(json::array({t.name, t.value}));
    json problems = json::array();
    for (const pdnproblem& p : g.problems) {
        problems.push_back(
            {{"error", p.error}, {"line", p.line}, {"text", p.text}, {"message", problemmessage(g, p)}});
    }
    // The main line is built like any side line, then its comments and moves are lifted into the
    // game object itself.
    const json line = linejson(g.line, g.first);
    return {{"number", g.number},       {"name", gamename(g)},         {"tags", tags},
            {"fen", positiontext(g.first)}, {"comments", line["comments"]}, {"moves", line["moves"]},
            {"result", recordresult(g)}, {"sound", g.sound},             {"problems", problems}};
}

json gamesummaryjson(const pdnrecord& g) {
    return {{"number", g.number},
            {"name", gamename(g)},
            {"result", recordresult(g)},
            {"plies", g.line.moves.size()},
            {"sound", g.sound}};
}

bool readgamejson(const json& request, pdnrecord& g, std::string& error) {
    if (!readjsontags(request, g, error)) return false;
    // A game from the usual start gets neither tag; any other gets both, after the tags of the
    // request.
    if (!(g.first == startposition())) {
        g.tags.push_back({"SetUp", "1"});
        g.tags.push_back({"FEN", positiontext(g.first)});
    }
    pdnjsonreading r;
    // The request itself serves as the main line, since its "comments" and "moves" sit where a
    // side line has them.
    if (!readjsonline(request, g.first, 0, g.line, r)) {
        error = r.error;
        return false;
    }
    return true;
}

}  // namespace vorn::serve
