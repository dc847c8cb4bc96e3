// The PDN reader's scanner: a text cut into tags, comments, parentheses and
// words, with the line each begins on.
#pragma once

#include <cstddef>
#include <string>

namespace vorn::pdnscan {

enum class kind {
    tag,      // [Name "value"]: name and value (unescaped)
    badtag,   // a tag that cannot be read: value says why
    comment,  // {...} or ; to the end of the line: the words joined by single spaces
    open,     // (
    close,    // )
    word,     // a move number, a move, a mark, a NAG, a result or anything else
    fault,    // something that cannot be read: value says what
    end,
};

struct token {
    kind type = kind::end;
    std::string name;
    std::string value;
    int line = 0;
    size_t at = 0;  // where it begins in the text
};

// The text, where the scanner is in it and the line there. Escape lines
// (a '%' at the start of a line) are passed over.
struct scanner {
    const std::string* text = nullptr;
    size_t begin = 0;  // past a byte-order mark
    size_t at = 0;
    int line = 1;
};

void startscan(scanner& s, const std::string& text);

// The next token; the scanner moves past it.
token nexttoken(scanner& s);

}  // namespace vorn::pdnscan
