// PDN records: their results, tags, names and comparison.
#include "game/pdn.h"

namespace vorn {
namespace {

// Answers questions about records already read: what a result token means, what a tag holds, what
// to call a game, whether two games are equal and how many plies they hold. Result tokens go
// through one table, and tags through a search that stops at the first match, on which names and
// messages are built. Comparison and ply counting recurse, because a move holds side lines and a
// side line holds moves.
struct resultform {
    const char* text;
    pdnoutcome outcome;
};

// Black moves first, so the first score is Black's.
constexpr resultform RESULTFORMS[] = {
    {"1-0", pdnoutcome::blackwins}, {"0-1", pdnoutcome::whitewins}, {"1/2-1/2", pdnoutcome::draw},
    {"*", pdnoutcome::unfinished},  {"2-0", pdnoutcome::blackwins}, {"0-2", pdnoutcome::whitewins},
    {"1-1", pdnoutcome::draw},      {"0-0", pdnoutcome::noscore},
};

// A tag value that names nobody: absent, empty or "?".
bool known(const std::string& value) { return !value.empty() && value != "?" && value != "-"; }

// Declared ahead because samemove and sameline call each other, one level of side lines deeper
// each time.
bool sameline(const pdnline& a, const pdnline& b);

bool samemove(const pdnmove& a, const pdnmove& b) {
    // NAGs and comments compare in order, so $1 $2 differs from $2 $1.
    if (!(a.m == b.m) || a.mark != b.mark || a.nags != b.nags || a.comments != b.comments) return false;
    if (a.variations.size() != b.variations.size()) return false;
    for (size_t i = 0; i < a.variations.size(); ++i) {
        if (!sameline(a.variations[i], b.variations[i])) return false;
    }
    return true;
}

bool sameline(const pdnline& a, const pdnline& b) {
    if (a.comments != b.comments || a.moves.size() != b.moves.size()) return false;
    for (size_t i = 0; i < a.moves.size(); ++i) {
        if (!samemove(a.moves[i], b.moves[i])) return false;
    }
    return true;
}

bool sametags(const std::vector<pdntag>& a, const std::vector<pdntag>& b) {
    if (a.size() != b.size()) return false;
    // Order counts: the same tags in another order make the records differ.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
    }
    return true;
}

}  // namespace

pdnoutcome resultoutcome(const std::string& result) {
    for (const resultform& r : RESULTFORMS) {
        // The match is exact, so a token with a blank around it is no result.
        if (result == r.text) return r.outcome;
    }
    return pdnoutcome::notaresult;
}

std::string recordresult(const pdnrecord& game) {
    if (!game.endresult.empty()) return game.endresult;
    // A tag such as "Black won" is not in the table and gives "*".
    if (resultoutcome(game.tagresult) != pdnoutcome::notaresult) return game.tagresult;
    return "*";
}

std::string tagvalue(const pdnrecord& game, const std::string& name) {
    for (const pdntag& t : game.tags) {
        if (t.name == name) return t.value;
    }
    // A missing tag and one with an empty value look alike here; a caller that must tell them
    // apart has to walk the tags.
    return "";
}

void settag(pdnrecord& game, const std::string& name, const std::string& value) {
    for (pdntag& t : game.tags) {
        if (t.name == name) {
            t.value = value;
            return;
        }
    }
    game.tags.push_back({name, value});
}

std::string gamename(const pdnrecord& game) {
    const std::string event = tagvalue(game, "Event");
    const std::string black = tagvalue(game, "Black");
    const std::string white = tagvalue(game, "White");
    std::string about;
    if (known(event)) about = event;
    if (known(black) || known(white)) {
        if (!about.empty()) about += ": ";
        // One known player is enough: with only White given this reads "? - Jones".
        about += (known(black) ? black : "?") + " - " + (known(white) ? white : "?");
    }
    const std::string name = "game " + std::to_string(game.number);
    return about.empty() ? name : name + " (" + about + ")";
}

std::string problemmessage(const pdnrecord& game, const pdnproblem& problem) {
    const char* kind = problem.error ? "" : problem.note ? "note: " : "warning: ";
    std::string text = gamename(game) + ": " + kind + problem.text;
    if (problem.line > 0) text += " (line " + std::to_string(problem.line) + ")";
    return text;
}

bool samegame(const pdnrecord& a, const pdnrecord& b) {
    // Results compare as text after the fallback: 1-0 only in the Result tag equals 1-0 after the
    // moves if the tags agree, but 2-0 differs from 1-0.
    return sametags(a.tags, b.tags) && a.first == b.first && recordresult(a) == recordresult(b) &&
           sameline(a.line, b.line);
}

int recordplies(const pdnline& line) {
    int plies = static_cast<int>(line.moves.size());
    for (const pdnmove& m : line.moves) {
        // A main line of 10 moves with a side line of 3, itself holding one of 2, gives 15.
        for (const pdnline& v : m.variations) plies += recordplies(v);
    }
    return plies;
}

}  // namespace vorn
