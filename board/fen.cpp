// The position text: its strict reader, its writer and the check that a
// position could occur.
#include "board/fen.h"

#include <cstdio>
#include <vector>

namespace vorn {

bool plausibleposition(const position& p, std::string& error) {
    const uint32_t sets[4] = {p.blackmen, p.blackkings, p.whitemen, p.whitekings};
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            if (sets[a] & sets[b]) {
                error = "square " + std::to_string(squarenumber(bitindex(sets[a] & sets[b]))) + " holds two pieces";
                return false;
            }
        }
    }
    if (p.color != BLACK && p.color != WHITE) {
        error = "the side to move must be black or white";
        return false;
    }
    if (popcount(blackpieces(p)) > 12) {
        error = "black has " + std::to_string(popcount(blackpieces(p))) + " pieces, more than 12";
        return false;
    }
    if (popcount(whitepieces(p)) > 12) {
        error = "white has " + std::to_string(popcount(whitepieces(p))) + " pieces, more than 12";
        return false;
    }
    if (p.blackmen & ROW7) {
        error = "a black man on square " + std::to_string(squarenumber(bitindex(p.blackmen & ROW7))) +
                " would have been crowned";
        return false;
    }
    if (p.whitemen & ROW0) {
        error = "a white man on square " + std::to_string(squarenumber(bitindex(p.whitemen & ROW0))) +
                " would have been crowned";
        return false;
    }
    return true;
}

namespace {

// Reads one piece list ("W21,22,K30" without its letter) strictly.
bool parselist(const std::string& list, char colour, uint32_t& men, uint32_t& kings, uint32_t& seen,
               std::string& error) {
    const std::string who = colour == 'W' ? "white" : "black";
    if (list.empty()) return true;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty()) {
            error = "an empty item in " + who + "'s list";
            return false;
        }
        const bool king = item[0] == 'K' || item[0] == 'k';
        if (king) item.erase(0, 1);
        int first = 0, last = 0;
        const size_t dash = item.find('-');
        auto number = [&](const std::string& s, int& n) {
            if (s.empty() || s.size() > 2) return false;
            n = 0;
            for (char c : s) {
                if (c < '0' || c > '9') return false;
                n = n * 10 + (c - '0');
            }
            return n >= 1 && n <= 32;
        };
        const std::string a = dash == std::string::npos ? item : item.substr(0, dash);
        const std::string b = dash == std::string::npos ? item : item.substr(dash + 1);
        if (!number(a, first) || !number(b, last) || last < first) {
            char message[128];
            std::snprintf(message, sizeof message, "\"%s%.40s\" in %s's list is not a square number 1..32 (or a range of them)",
                          king ? "K" : "", item.c_str(), who.c_str());
            error = message;
            return false;
        }
        for (int n = first; n <= last; ++n) {
            const uint32_t bit = 1u << squarebit(n);
            if (seen & bit) {
                error = "square " + std::to_string(n) + " is listed twice";
                return false;
            }
            seen |= bit;
            (king ? kings : men) |= bit;
        }
        if (end == list.size()) break;
    }
    return true;
}

// Whether the text is a PDN tag pasted whole ([FEN "B:W21-32:B1-12"]):
// it begins with '['. Its quoted value, when it has one, goes to value.
bool ispdntag(const std::string& text, std::string& value) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '[') return false;
    const size_t open = text.find('"', first);
    const size_t close = open == std::string::npos ? std::string::npos : text.find('"', open + 1);
    value = close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
    return true;
}

}  // namespace

bool parsepositiontext(const std::string& text, position& p, std::string& error) {
    if (text.size() > POSITIONTEXTMAX) {
        error = "the position text is longer than 255 characters";
        return false;
    }
    if (std::string value; ispdntag(text, value)) {
        error = "a PDN tag, not a position text: give the position text alone";
        if (!value.empty()) error += ", the one between the quotes (" + value + ")";
        return false;
    }
    std::string t;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '.') t += c;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = t.find(':', start);
        fields.push_back(t.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (fields.size() != 3) {
        error = "a position text has three fields separated by ':' (side to move, white's pieces, black's pieces), "
                "this one has " + std::to_string(fields.size());
        return false;
    }
    if (fields[0] != "B" && fields[0] != "W") {
        error = "the side to move is \"" + fields[0] + "\", not B or W";
        return false;
    }
    p = position{0, 0, 0, 0, fields[0] == "W" ? WHITE : BLACK};
    bool listed[2] = {false, false};
    uint32_t seen = 0;
    for (int f = 1; f <= 2; ++f) {
        const std::string& field = fields[f];
        if (field.empty() || (field[0] != 'W' && field[0] != 'B')) {
            error = "piece list " + std::to_string(f) + " must start with W or B";
            return false;
        }
        const int which = field[0] == 'W' ? 0 : 1;
        if (listed[which]) {
            error = std::string(which == 0 ? "white" : "black") + "'s pieces are listed twice";
            return false;
        }
        listed[which] = true;
        uint32_t& men = which == 0 ? p.whitemen : p.blackmen;
        uint32_t& kings = which == 0 ? p.whitekings : p.blackkings;
        if (!parselist(field.substr(1), field[0], men, kings, seen, error)) return false;
    }
    return plausibleposition(p, error);
}

namespace {

void appendlist(std::string& out, uint32_t men, uint32_t kings) {
    bool first = true;
    for (int n = 1; n <= 32; ++n) {
        const uint32_t bit = 1u << squarebit(n);
        if (((men | kings) & bit) == 0) continue;
        if (!first) out += ',';
        first = false;
        if (kings & bit) out += 'K';
        out += std::to_string(n);
    }
}

}  // namespace

std::string positiontext(const position& p) {
    std::string out = p.color == WHITE ? "W:W" : "B:W";
    appendlist(out, p.whitemen, p.whitekings);
    out += ":B";
    appendlist(out, p.blackmen, p.blackkings);
    return out;
}

}  // namespace vorn
