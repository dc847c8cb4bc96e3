// The PDN reader: games from the scanner's tokens, every move checked
// against the position it is played in.
#include <string_view>

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"
#include "game/illegalmove.h"
#include "game/pdn.h"
#include "game/pdnscan.h"

namespace vorn {
namespace {

using pdnscan::kind;
using pdnscan::token;

// Side lines nest at most this deep.
constexpr int MAXDEPTH = 64;

// The only game type read, and the names of the others for the message
// that refuses them.
constexpr int ENGLISHCHECKERS = 21;
struct gametype {
    int number;
    const char* name;
};
constexpr gametype GAMETYPES[] = {
    {20, "international draughts"}, {21, "English checkers"},       {22, "Italian draughts"},
    {23, "American pool checkers"}, {24, "Spanish draughts"},       {25, "Russian draughts"},
    {26, "Brazilian draughts"},     {27, "Canadian draughts"},      {28, "Portuguese draughts"},
    {29, "Czech draughts"},         {30, "Turkish draughts"},       {31, "Thai draughts"},
};

constexpr std::string_view MARKS[] = {"!", "?", "!!", "??", "!?", "?!"};

bool ismark(std::string_view text) {
    for (const std::string_view m : MARKS) {
        if (text == m) return true;
    }
    return false;
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The tokens of one text, with one token of look-ahead.
struct reader {
    pdnscan::scanner scan;
    token pending;
    bool haspending = false;
};

token next(reader& r) {
    if (r.haspending) {
        r.haspending = false;
        return std::move(r.pending);
    }
    return pdnscan::nexttoken(r.scan);
}

void putback(reader& r, token t) {
    r.pending = std::move(t);
    r.haspending = true;
}

void addproblem(pdnrecord& g, bool error, int line, std::string text) {
    g.problems.push_back({error, line, std::move(text)});
}

// The move number and side of a ply: "12." before Black's move, "12..."
// before White's.
std::string moveref(const pdnrecord& g, int ply, int color) {
    const int half = ply + (g.first.color == WHITE ? 1 : 0);
    return std::to_string(half / 2 + 1) + (color == BLACK ? "." : "...");
}

// How the reading of a line ended.
enum class lineend { closed, result, nextgame, end, failed };

// Where a line is: its position, the one before its last move and the ply
// of its next move, counted from the game's first position.
struct linestate {
    pdnline& line;
    position now;
    position before;
    int ply;
    int depth;
};

lineend readline(reader& r, pdnrecord& g, linestate& s);

// A move number ("12.", "12...", "12.11-15") goes; what follows it stays.
std::string_view withoutnumber(std::string_view word) {
    size_t i = 0;
    while (i < word.size() && isdigit(word[i])) ++i;
    if (i < word.size() && word[i] == '.') {
        while (i < word.size() && word[i] == '.') ++i;
        return word.substr(i);
    }
    if (i == 0 && !word.empty() && word[0] == '.') {
        while (i < word.size() && word[i] == '.') ++i;
        return word.substr(i);
    }
    return word;
}

lineend fail(pdnrecord& g, int line, std::string text) {
    addproblem(g, true, line, std::move(text));
    return lineend::failed;
}

bool refuse(pdnrecord& g, int line, std::string text) {
    addproblem(g, true, line, std::move(text));
    return false;
}

bool readnag(pdnrecord& g, linestate& s, const token& t) {
    const std::string_view digits = std::string_view(t.value).substr(1);
    bool number = !digits.empty() && digits.size() <= 3;
    for (const char c : digits) number = number && isdigit(c);
    if (!number) return refuse(g, t.line, "\"" + t.value + "\" is not a NAG ($ and a number)");
    if (s.line.moves.empty()) return refuse(g, t.line, "the NAG " + t.value + " comes before any move");
    s.line.moves.back().nags.push_back(std::stoi(std::string(digits)));
    return true;
}

bool readmark(pdnrecord& g, linestate& s, const token& t) {
    if (!ismark(t.value)) return refuse(g, t.line, "\"" + t.value + "\" is not a move strength mark");
    if (s.line.moves.empty() || !s.line.moves.back().mark.empty()) {
        return refuse(g, t.line, "the mark " + t.value + " follows no move");
    }
    s.line.moves.back().mark = t.value;
    return true;
}

// A step written with 'x' or ':', or a capture written with '-': read as
// the move its squares name, and said once a game.
void notesign(pdnrecord& g, const token& t, const std::string& where, const std::string& text, const move& m,
              const position& p) {
    const bool capture = iscapture(m, p.color);
    const bool writtencapture = text.find_first_of("xX:") != std::string::npos;
    const bool writtenstep = text.find('-') != std::string::npos;
    if (capture ? !writtenstep : !writtencapture) return;
    for (const pdnproblem& q : g.problems) {
        if (q.note) return;
    }
    const std::string what = capture ? "a capture written with a dash, read as the capture"
                                     : "a step written as a capture, read as the step";
    g.problems.push_back({false, t.line, where + ": " + what + " (and so any other move of the game written so)", true});
}

// A move, with its mark when one is written on it, played in the line.
bool readmove(pdnrecord& g, linestate& s, const token& t, std::string_view word) {
    size_t cut = word.size();
    while (cut > 0 && (word[cut - 1] == '!' || word[cut - 1] == '?')) --cut;
    const std::string text(word.substr(0, cut));
    const std::string mark(word.substr(cut));
    const std::string where =
        moveref(g, s.ply, s.now.color) + " " + text + (s.depth > 0 ? " in a side line" : "");
    if (!mark.empty() && !ismark(mark)) return refuse(g, t.line, where + ": \"" + mark + "\" is not a move strength mark");
    move m{};
    if (!parsemove(s.now, text, m)) {
        if (s.depth == 0) g.illegal = text;
        return refuse(g, t.line, where + ": " + illegalreason(s.now, text));
    }
    notesign(g, t, where, text, m, s.now);
    pdnmove played;
    played.m = m;
    played.mark = mark;
    s.line.moves.push_back(std::move(played));
    if (s.depth == 0) g.moves.push_back(m);
    s.before = s.now;
    makemove(s.now, m);
    ++s.ply;
    return true;
}

// A word of the movetext: false after an error; result is set when the
// word ends the game.
bool readword(pdnrecord& g, linestate& s, const token& t, bool& result) {
    if (resultoutcome(t.value) != pdnoutcome::notaresult) {
        if (s.depth > 0) return refuse(g, t.line, "the result " + t.value + " inside a side line");
        g.endresult = t.value;
        result = true;
        return true;
    }
    if (t.value[0] == '$') return readnag(g, s, t);
    if (t.value.find_first_not_of("!?") == std::string::npos) return readmark(g, s, t);
    const std::string_view word = withoutnumber(t.value);
    if (word.empty()) return true;
    return readmove(g, s, t, word);
}

lineend readvariation(reader& r, pdnrecord& g, linestate& s, const token& t) {
    if (s.line.moves.empty()) return fail(g, t.line, "a side line ( before the first move of its line");
    if (s.depth + 1 > MAXDEPTH) return fail(g, t.line, "side lines nested more than " + std::to_string(MAXDEPTH) + " deep");
    pdnline variation;
    linestate inner{variation, s.before, s.before, s.ply - 1, s.depth + 1};
    const lineend e = readline(r, g, inner);
    s.line.moves.back().variations.push_back(std::move(variation));
    return e == lineend::closed ? lineend::closed : e;
}

lineend readline(reader& r, pdnrecord& g, linestate& s) {
    for (;;) {
        token t = next(r);
        switch (t.type) {
            case kind::comment:
                (s.line.moves.empty() ? s.line.comments : s.line.moves.back().comments).push_back(std::move(t.value));
                break;
            case kind::open: {
                const lineend e = readvariation(r, g, s, t);
                if (e != lineend::closed) return e;
                break;
            }
            case kind::close:
                if (s.depth == 0) return fail(g, t.line, "a ) without its (");
                return lineend::closed;
            case kind::tag:
            case kind::badtag:
                putback(r, std::move(t));
                if (s.depth > 0) return fail(g, r.pending.line, "a side line ( is not closed before the next game");
                return lineend::nextgame;
            case kind::end:
                if (s.depth > 0) return fail(g, t.line, "a side line ( is never closed");
                return lineend::end;
            case kind::fault: return fail(g, t.line, t.value);
            case kind::word: {
                bool result = false;
                if (!readword(g, s, t, result)) return lineend::failed;
                if (result) return lineend::result;
                break;
            }
        }
    }
}

// After an error: on to the game's result, or to the next game's tags.
void skipgame(reader& r) {
    for (;;) {
        token t = next(r);
        if (t.type == kind::end) return;
        if (t.type == kind::tag || t.type == kind::badtag) {
            putback(r, std::move(t));
            return;
        }
        if (t.type == kind::word && resultoutcome(t.value) != pdnoutcome::notaresult) return;
    }
}

// The tag section: its tags in order; a tag that cannot be read is an error
// of the game and the reading goes on. A comment among the tags comes before
// the first move.
void readtags(reader& r, pdnrecord& g, int& fenline) {
    for (;;) {
        token t = next(r);
        if (t.type == kind::tag) {
            if (t.name == "FEN" && fenline == 0) fenline = t.line;
            g.tags.push_back({std::move(t.name), std::move(t.value)});
        } else if (t.type == kind::badtag) {
            addproblem(g, true, t.line, t.value);
        } else if (t.type == kind::comment && !g.tags.empty()) {
            g.line.comments.push_back(std::move(t.value));
        } else {
            putback(r, std::move(t));
            return;
        }
    }
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// GameType 21 or none; any other type is refused with its name.
bool readgametype(pdnrecord& g) {
    const std::string value = trimmed(tagvalue(g, "GameType"));
    if (value.empty()) return true;
    const std::string number = value.substr(0, value.find(','));
    if (number == std::to_string(ENGLISHCHECKERS)) return true;
    std::string name;
    for (const gametype& t : GAMETYPES) {
        if (number == std::to_string(t.number)) name = std::string(" (") + t.name + ")";
    }
    addproblem(g, true, g.firstline,
               "GameType " + value + name + " is not read: only 21, English checkers, whose rules these are");
    return false;
}

// The first position from the FEN tag, with or without SetUp.
void readsetup(pdnrecord& g, int fenline) {
    g.tagresult = tagvalue(g, "Result");
    bool hasfen = false;
    for (const pdntag& t : g.tags) hasfen = hasfen || t.name == "FEN";
    if (!hasfen) {
        if (trimmed(tagvalue(g, "SetUp")) == "1") {
            addproblem(g, false, g.firstline, "SetUp 1 without a FEN tag: the moves start from the start position");
        }
        return;
    }
    g.fen = tagvalue(g, "FEN");
    if (!parsepositiontext(g.fen, g.first, g.fenerror)) {
        g.first = startposition();
        if (g.fenerror.empty()) g.fenerror = "not a position";
        addproblem(g, true, fenline, "bad FEN \"" + g.fen + "\": " + g.fenerror);
    }
}

const char* outcometext(pdnoutcome o) {
    switch (o) {
        case pdnoutcome::blackwins: return "a win for Black";
        case pdnoutcome::whitewins: return "a win for White";
        case pdnoutcome::draw: return "a draw";
        case pdnoutcome::noscore: return "no score for either side";
        case pdnoutcome::unfinished: return "an unfinished game";
        case pdnoutcome::notaresult: break;
    }
    return "no result";
}

// The Result tag against the movetext's result, and a final position
// without a move against both.
void checkresult(pdnrecord& g, int resultline) {
    const pdnoutcome tag = resultoutcome(g.tagresult);
    const pdnoutcome moves = resultoutcome(g.endresult);
    const int line = resultline > 0 ? resultline : g.firstline;
    if (!g.tagresult.empty() && tag == pdnoutcome::notaresult) {
        addproblem(g, false, g.firstline, "the Result tag \"" + g.tagresult + "\" is not a result");
    } else if (!g.tagresult.empty() && !g.endresult.empty() && tag != moves) {
        addproblem(g, false, line,
                   "the Result tag says " + g.tagresult + " (" + outcometext(tag) + "), the moves end with " +
                       g.endresult + " (" + outcometext(moves) + ")");
    }
    if (!g.sound) return;
    position p = g.first;
    for (const move& m : g.moves) makemove(p, m);
    movelist list;
    if (legalmoves(p, list) > 0) return;
    const pdnoutcome expected = p.color == BLACK ? pdnoutcome::whitewins : pdnoutcome::blackwins;
    const std::string result = recordresult(g);
    const pdnoutcome given = resultoutcome(result);
    if (given != expected && (given == pdnoutcome::blackwins || given == pdnoutcome::whitewins || given == pdnoutcome::draw)) {
        addproblem(g, false, line,
                   "the game ends with " + result + " (" + outcometext(given) + "), but " +
                       (p.color == BLACK ? "Black" : "White") + " cannot move and has lost");
    }
}

bool haserror(const pdnrecord& g) {
    for (const pdnproblem& p : g.problems) {
        if (p.error) return true;
    }
    return false;
}

// One game: its tags, then its movetext.
pdnrecord readgame(reader& r, int firstline, size_t begin) {
    pdnrecord g;
    g.firstline = firstline;
    g.textbegin = begin;
    int fenline = 0;
    readtags(r, g, fenline);
    g.movesbegin = r.haspending ? r.pending.at : r.scan.at;
    if (!readgametype(g)) {
        skipgame(r);
        g.sound = false;
        return g;
    }
    readsetup(g, fenline);
    linestate s{g.line, g.first, g.first, 0, 0};
    const lineend e = readline(r, g, s);
    const int resultline = r.scan.line;
    if (e == lineend::failed) skipgame(r);
    g.sound = !haserror(g);
    checkresult(g, e == lineend::result ? resultline : 0);
    return g;
}

// A "game" of comments alone (between two games, say) is no game.
bool isgame(const pdnrecord& g) {
    return !g.tags.empty() || !g.line.moves.empty() || !g.endresult.empty() || !g.problems.empty();
}

}  // namespace

std::vector<pdnrecord> readpdn(const std::string& text) {
    std::vector<pdnrecord> games;
    reader r;
    pdnscan::startscan(r.scan, text);
    for (;;) {
        token t = next(r);
        if (t.type == kind::end) break;
        const int firstline = t.line;
        const size_t begin = t.at;
        putback(r, std::move(t));
        pdnrecord g = readgame(r, firstline, begin);
        if (!isgame(g)) continue;
        g.number = static_cast<int>(games.size()) + 1;
        games.push_back(std::move(g));
    }
    for (size_t i = 0; i < games.size(); ++i) {
        games[i].textend = i + 1 < games.size() ? games[i + 1].textbegin : text.size();
    }
    return games;
}

}  // namespace vorn
