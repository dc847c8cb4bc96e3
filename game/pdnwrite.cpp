// The PDN writer: tags with escaped values, the movetext in wrapped lines,
// and the records of vorn play and vorn match.
#include <ctime>
#include <fstream>

#include "board/fen.h"
#include "board/notation.h"
#include "game/pdn.h"
#include "game/record.h"

namespace vorn {
namespace {

// Lines of movetext are at most this long, unless one word is longer.
constexpr size_t LINEWIDTH = 79;

// One word of the movetext and how it joins its neighbours: glued words
// take no space between them on one line, a move number stays on the line
// of its move, and a comment to the end of the line ends it.
struct word {
    std::string text;
    bool gluenext = false;
    bool glueprevious = false;
    bool endsline = false;
    bool keepwithnext = false;
};

// The movetext's words, with the move numbers the next move needs.
struct wordlist {
    std::vector<word> words;
    bool neednumber = true;  // the next move is White's after a comment or a side line
};

std::string escaped(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A comment in braces, one word per word so that it wraps; one with a '}'
// in it goes to the end of the line after ';'.
void addcomment(wordlist& t, const std::string& comment) {
    if (comment.find('}') != std::string::npos) {
        t.words.push_back({"; " + comment, false, false, true});
    } else if (comment.empty()) {
        t.words.push_back({"{}"});
    } else {
        size_t start = 0;
        std::string first = "{";
        for (;;) {
            const size_t space = comment.find(' ', start);
            std::string piece = first + comment.substr(start, space == std::string::npos ? std::string::npos : space - start);
            first.clear();
            if (space == std::string::npos) {
                t.words.push_back({piece + "}"});
                break;
            }
            t.words.push_back({piece});
            start = space + 1;
        }
    }
    t.neednumber = true;
}

void addline(wordlist& t, const pdnline& line, position p, int ply, const position& first);

// "12." before Black's move, "12..." before White's when it does not follow
// Black's directly.
void addnumber(wordlist& t, const position& p, int ply, const position& first) {
    const int half = ply + (first.color == WHITE ? 1 : 0);
    const std::string number = std::to_string(half / 2 + 1);
    if (p.color == BLACK) t.words.push_back({number + ".", false, false, false, true});
    else if (t.neednumber) t.words.push_back({number + "...", false, false, false, true});
    t.neednumber = false;
}

void addmove(wordlist& t, const pdnmove& m, const position& p, int ply, const position& first) {
    addnumber(t, p, ply, first);
    t.words.push_back({recordtext(p, m.m) + m.mark});
    for (const int nag : m.nags) {
        std::string text = "$";
        text += std::to_string(nag);
        t.words.push_back({text});
    }
    for (const std::string& c : m.comments) addcomment(t, c);
    for (const pdnline& v : m.variations) {
        t.words.push_back({"(", true});
        t.neednumber = true;
        addline(t, v, p, ply, first);
        t.words.push_back({")", false, true});
        t.neednumber = true;
    }
}

void addline(wordlist& t, const pdnline& line, position p, int ply, const position& first) {
    for (const std::string& c : line.comments) addcomment(t, c);
    for (const pdnmove& m : line.moves) {
        addmove(t, m, p, ply, first);
        makemove(p, m.m);
        ++ply;
    }
}

// The words in lines of at most LINEWIDTH characters.
std::string wrapped(const std::vector<word>& words) {
    std::string out, line;
    const word* previous = nullptr;
    for (size_t i = 0; i < words.size(); ++i) {
        const word& w = words[i];
        const bool glued = previous != nullptr && (previous->gluenext || w.glueprevious);
        const size_t gap = line.empty() || glued ? 0 : 1;
        const size_t kept = w.keepwithnext && i + 1 < words.size() ? 1 + words[i + 1].text.size() : 0;
        if (!line.empty() && line.size() + gap + w.text.size() + kept > LINEWIDTH) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty() && gap) line += ' ';
        line += w.text;
        if (w.endsline) {
            out += line + "\n";
            line.clear();
        }
        previous = &w;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}

bool hastag(const pdnrecord& game, const char* name) {
    for (const pdntag& t : game.tags) {
        if (t.name == name) return true;
    }
    return false;
}

std::string tagtext(const std::string& name, const std::string& value) {
    return "[" + name + " \"" + escaped(value) + "\"]\n";
}

}  // namespace

std::string writepdn(const pdnrecord& game) {
    std::string out;
    for (const pdntag& t : game.tags) out += tagtext(t.name, t.value);
    if (!(game.first == startposition()) && !hastag(game, "FEN")) {
        if (!hastag(game, "SetUp")) out += tagtext("SetUp", "1");
        out += tagtext("FEN", positiontext(game.first));
    }
    if (!out.empty()) out += "\n";
    wordlist t;
    addline(t, game.line, game.first, 0, game.first);
    t.words.push_back({recordresult(game)});
    return out + wrapped(t.words) + "\n";
}

std::string pdntext(const pdngame& game, const std::string& date) {
    pdnrecord record;
    record.tags = {{"Event", game.event}, {"Date", date},          {"Black", game.black},
                   {"White", game.white}, {"Result", game.result}};
    if (game.fromfen) {
        record.tags.push_back({"SetUp", "1"});
        record.tags.push_back({"FEN", positiontext(game.first)});
    }
    record.first = game.first;
    record.tagresult = game.result;
    record.endresult = game.result;
    position p = game.first;
    for (size_t i = 0; i < game.moves.size(); ++i) {
        move m{};
        if (!parsemove(p, game.moves[i], m)) {
            // Kept, though they cannot be replayed.
            std::string rest;
            for (size_t k = i; k < game.moves.size(); ++k) {
                if (!rest.empty()) rest += ' ';
                rest += game.moves[k];
            }
            (record.line.moves.empty() ? record.line.comments : record.line.moves.back().comments)
                .push_back("moves that are not legal here: " + rest);
            break;
        }
        pdnmove played;
        played.m = m;
        record.line.moves.push_back(played);
        makemove(p, m);
    }
    return writepdn(record);
}

bool appendpdn(const std::string& file, const pdngame& game) {
    char date[16] = "????.??.??";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* t = std::localtime(&now)) std::strftime(date, sizeof date, "%Y.%m.%d", t);
    std::ofstream out(file, std::ios::app);
    out << pdntext(game, date);
    return static_cast<bool>(out);
}

}  // namespace vorn
