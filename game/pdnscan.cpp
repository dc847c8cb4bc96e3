// The PDN reader's scanner.
#include "game/pdnscan.h"

#include <algorithm>

#include "game/pdn.h"

namespace vorn::pdnscan {
namespace {

// Cuts a PDN text into tokens on demand: nexttoken passes white space and escape lines, then
// tokenhere picks a reader by the first character, and the reader leaves s.at past what it took.
// startscan must run first, and the source string must outlive the scanner, which holds only a
// pointer to it. What cannot be read comes back as a fault or badtag token, and scanning goes on
// behind it until an end token. s.line has to match s.at, so code that steps s.at without advance
// counts the newlines itself or passes none.
bool isspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A word ends at white space and at the characters that begin or end
// something else; a NAG ('$') begins a word of its own.
bool endsword(char c) {
    return isspace(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == ']' || c == ';' ||
           c == '$';
}

const std::string& text(const scanner& s) { return *s.text; }

bool atend(const scanner& s) { return s.at >= text(s).size(); }

char here(const scanner& s) { return text(s)[s.at]; }

// Moves to `to`, counting the lines passed.
void advance(scanner& s, size_t to) {
    // Keeps the count below inside the text; `to` must not lie before s.at, or the range would run
    // backwards.
    to = std::min(to, text(s).size());
    s.line += static_cast<int>(std::count(text(s).begin() + static_cast<std::ptrdiff_t>(s.at),
                                          text(s).begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    s.at = to;
}

void skiprestofline(scanner& s) {
    const size_t newline = text(s).find('\n', s.at);
    // Stops on the newline itself, which is left for skipspace to pass and count.
    advance(s, newline == std::string::npos ? text(s).size() : newline);
}

// Compares with s.begin, not 0, so that a '%' right behind a byte-order mark still opens an escape
// line.
bool atlinestart(const scanner& s) { return s.at == s.begin || text(s)[s.at - 1] == '\n'; }

// White space and escape lines.
void skipspace(scanner& s) {
    while (!atend(s)) {
        // Tested only between tokens: a '%' inside braces or quotes is plain text, and one later
        // in a line begins a word.
        if (here(s) == '%' && atlinestart(s)) {
            skiprestofline(s);
        } else if (isspace(here(s))) {
            if (here(s) == '\n') ++s.line;
            ++s.at;
        } else {
            return;
        }
    }
}

token fault(int line, std::string why, kind type = kind::fault) {
    token t;
    t.type = type;
    t.value = std::move(why);
    t.line = line;
    return t;
}

// After a tag that cannot be read: on from the next ']' of its line.
token badtag(scanner& s, int line, std::string why) {
    const size_t newline = text(s).find('\n', s.at);
    const size_t close = text(s).find(']', s.at);
    // A ']' on a later line does not count, so a broken tag cannot swallow the next one. In
    // `[Event x] 1. 11-15` scanning resumes right after the ']', at the move number.
    if (close != std::string::npos && (newline == std::string::npos || close < newline)) advance(s, close + 1);
    else skiprestofline(s);
    return fault(line, std::move(why), kind::badtag);
}

void skipblanks(scanner& s) {
    while (!atend(s) && isspace(here(s))) advance(s, s.at + 1);
}

// The value between quotes: \" and \\ stand for the character they escape.
bool readquoted(scanner& s, std::string& value) {
    ++s.at;
    while (!atend(s)) {
        const char c = here(s);
        if (c == '"') {
            ++s.at;
            return true;
        }
        // `a\"b` gives a"b, while a backslash before any other character is kept as it stands. The
        // length test covers a backslash that is the text's last character.
        if (c == '\\' && s.at + 1 < text(s).size() && (text(s)[s.at + 1] == '"' || text(s)[s.at + 1] == '\\')) {
            value += text(s)[s.at + 1];
            s.at += 2;
            continue;
        }
        // A quoted value may run over several lines, so its newlines are counted here.
        if (c == '\n') ++s.line;
        value += c;
        ++s.at;
    }
    return false;
}

token readtag(scanner& s) {
    token t;
    t.type = kind::tag;
    t.line = s.line;
    ++s.at;
    skipblanks(s);
    const size_t start = s.at;
    while (!atend(s) && !isspace(here(s)) && here(s) != '"' && here(s) != ']') ++s.at;
    t.name = text(s).substr(start, s.at - start);
    if (t.name.empty()) return badtag(s, t.line, "a tag without a name");
    skipblanks(s);
    if (atend(s) || here(s) != '"') return badtag(s, t.line, "the tag [" + t.name + "] has no value in quotes");
    // readquoted fails only at the end of the text, so there is no ']' left to look for and the
    // next token is the end.
    if (!readquoted(s, t.value)) return fault(t.line, "the value of the tag [" + t.name + "] has no closing quote", kind::badtag);
    skipblanks(s);
    if (atend(s) || here(s) != ']') return badtag(s, t.line, "the tag [" + t.name + "] does not end with ]");
    ++s.at;
    return t;
}

token readbraces(scanner& s) {
    const int line = s.line;
    // Braces do not nest: `{a {b} c}` gives the comment "a {b", the word "c" and a fault for the
    // last '}'.
    const size_t close = text(s).find('}', s.at + 1);
    if (close == std::string::npos) {
        advance(s, text(s).size());
        return fault(line, "a comment { that is never closed");
    }
    token t;
    t.type = kind::comment;
    t.line = line;
    t.value = commentwords(text(s).substr(s.at + 1, close - s.at - 1));
    advance(s, close + 1);
    return t;
}

token readlinecomment(scanner& s) {
    token t;
    t.type = kind::comment;
    t.line = s.line;
    const size_t start = s.at + 1;
    skiprestofline(s);
    t.value = commentwords(text(s).substr(start, s.at - start));
    return t;
}

token readword(scanner& s) {
    token t;
    t.type = kind::word;
    t.line = s.line;
    const size_t start = s.at;
    // Taken without a test, so that a '$' can open a word and every call moves on: `11-15$3` gives
    // "11-15", then "$3".
    ++s.at;
    while (!atend(s) && !endsword(here(s))) ++s.at;
    t.value = text(s).substr(start, s.at - start);
    return t;
}

token single(scanner& s, kind type) {
    token t;
    t.type = type;
    t.line = s.line;
    ++s.at;
    return t;
}

// The token that starts where the scanner is, past any space.
token tokenhere(scanner& s) {
    if (atend(s)) {
        // A new token has kind end, so calls after the last token keep returning end.
        token t;
        t.line = s.line;
        return t;
    }
    switch (here(s)) {
        case '[': return readtag(s);
        case '{': return readbraces(s);
        case ';': return readlinecomment(s);
        case '(': return single(s, kind::open);
        case ')': return single(s, kind::close);
        case '}': {
            const int line = s.line;
            ++s.at;
            return fault(line, "a } without its {");
        }
        case ']': {
            const int line = s.line;
            ++s.at;
            return fault(line, "a ] outside a tag");
        }
        default: return readword(s);
    }
}

}  // namespace

void startscan(scanner& s, const std::string& source) {
    s.text = &source;
    s.begin = source.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a byte-order mark
    s.at = s.begin;
    s.line = 1;
}

token nexttoken(scanner& s) {
    skipspace(s);
    const size_t start = s.at;
    token t = tokenhere(s);
    // Set once here for every kind, after skipspace; the offset counts the bytes of a byte-order
    // mark too.
    t.at = start;
    return t;
}

}  // namespace vorn::pdnscan

namespace vorn {

std::string commentwords(const std::string& text) {
    std::string out;
    bool gap = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            // A gap is only noted here and written before the next word, so spaces at either end
            // vanish: "  a \n b " becomes "a b".
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

}  // namespace vorn
