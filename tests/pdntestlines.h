// The PDN tests' short form of a game: its tags and its lines as text.
#pragma once

#include <string>

#include "game/pdn.h"
#include "game/record.h"

namespace vorn::testing {

// "11-15! $1 {a comment} 23-19 (22-18 15x22) 8-11": every move in record
// notation with its mark, then its NAGs, comments and side lines; the
// line's own comments first.
inline std::string linetext(const pdnline& line, position p) {
    std::string out;
    auto add = [&out](const char* before, const std::string& word, const char* after) {
        if (!out.empty()) out += ' ';
        out.append(before).append(word).append(after);
    };
    for (const std::string& c : line.comments) add("{", c, "}");
    for (const pdnmove& m : line.moves) {
        add("", recordtext(p, m.m), m.mark.c_str());
        for (const int nag : m.nags) add("$", std::to_string(nag), "");
        for (const std::string& c : m.comments) add("{", c, "}");
        for (const pdnline& v : m.variations) add("(", linetext(v, p), ")");
        makemove(p, m.m);
    }
    return out;
}

// "Event=Club final;Black=Smith": the tags in order.
inline std::string tagstext(const pdnrecord& g) {
    std::string out;
    for (const pdntag& t : g.tags) {
        if (!out.empty()) out += ';';
        out.append(t.name).append("=").append(t.value);
    }
    return out;
}

}  // namespace vorn::testing
