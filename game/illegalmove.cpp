// Why a move text names no legal move: the first rule it breaks.
#include "game/illegalmove.h"

#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "game/record.h"

namespace vorn {
namespace {

// The squares a text names, in order; false and the fault for a text that
// is not squares joined by '-', 'x' or ':'.
bool namedsquares(const std::string& text, std::vector<int>& squares, std::string& fault) {
    squares.clear();
    int value = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 99) value = 99;
        } else if ((c == '-' || c == 'x' || c == 'X' || c == ':') && value >= 0) {
            squares.push_back(value);
            value = -1;
        } else {
            fault = "not a move";
            return false;
        }
    }
    if (value < 0) {
        fault = "not a move";
        return false;
    }
    squares.push_back(value);
    if (squares.size() < 2) {
        fault = "not a move: a move names its start and end squares";
        return false;
    }
    for (const int s : squares) {
        if (s < 1 || s > 32) {
            fault = "there is no square " + std::to_string(s);
            return false;
        }
    }
    return true;
}

// A legal move with the squares it visits: its start, then every landing
// square (a step: start and end).
struct legalpath {
    move m;
    std::vector<int> squares;
};

// Every way of every legal move: a capture that can go either way round a
// loop is there with both its paths.
std::vector<legalpath> legalpaths(const position& p) {
    movelist list;
    const int count = legalmoves(p, list);
    std::vector<legalpath> paths;
    for (int i = 0; i < count; ++i) {
        const move& m = list.moves[i];
        bool seen = false;
        for (int k = 0; k < i; ++k) seen = seen || list.moves[k] == m;
        if (seen) continue;
        const std::vector<std::vector<int>> ways = capturepaths(p, m);
        for (const std::vector<int>& bits : ways) {
            legalpath l{m, {}};
            for (const int b : bits) l.squares.push_back(squarenumber(b));
            paths.push_back(l);
        }
        if (ways.empty()) {
            const uint32_t mask = signature(m, p.color);
            const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
            paths.push_back({m, {squarenumber(bitindex(mask & own)), squarenumber(bitindex(mask & ~own))}});
        }
    }
    return paths;
}

std::string sidename(int color) { return color == BLACK ? "Black" : "White"; }

std::string pathtext(const std::vector<int>& squares) {
    std::string text;
    for (const int s : squares) {
        if (!text.empty()) text += 'x';
        text += std::to_string(s);
    }
    return text;
}

// The captures of the list that start as the text does and pass through
// every square it names, in order: the text stops before their end.
std::string unfinishedcapture(const std::vector<legalpath>& paths, const std::vector<int>& named) {
    for (const legalpath& l : paths) {
        if (l.squares.size() <= named.size() || l.squares.front() != named.front()) continue;
        size_t k = 1;
        for (size_t i = 1; i < l.squares.size() && k < named.size(); ++i) {
            if (l.squares[i] == named[k]) ++k;
        }
        if (k == named.size()) return pathtext(l.squares);
    }
    return "";
}

// The legal captures, each once and each by a text of its own.
std::string capturelist(const position& p) {
    movelist list;
    const int count = legalmoves(p, list);
    std::string text;
    for (const std::string& t : recordtexts(p, list, count)) {
        if (!text.empty()) text += ", ";
        text += t;
    }
    return text;
}

// A text that follows a legal capture to its end and names more landing
// squares after it: "7x16 ends on 16: there is no jump from 16 to 23".
std::string capturepastitsend(const std::vector<legalpath>& paths, const std::vector<int>& named) {
    for (const legalpath& l : paths) {
        const size_t n = l.squares.size();
        if (n < 2 || n >= named.size()) continue;
        bool prefix = true;
        for (size_t i = 0; i < n && prefix; ++i) prefix = l.squares[i] == named[i];
        if (!prefix) continue;
        return pathtext(l.squares) + " ends on " + std::to_string(l.squares.back()) + ": there is no jump from " +
               std::to_string(named[n - 1]) + " to " + std::to_string(named[n]);
    }
    return "";
}

// A text that follows a legal capture for a jump or more and then names a
// landing square it cannot reach: "there is no jump from 15 to 22 (after 6x15)".
std::string capturegoneastray(const std::vector<legalpath>& paths, const std::vector<int>& named) {
    size_t best = 1;
    std::string after;
    for (const legalpath& l : paths) {
        size_t k = 0;
        while (k < l.squares.size() && k < named.size() && l.squares[k] == named[k]) ++k;
        if (k <= best || k >= named.size()) continue;
        best = k;
        after = pathtext(std::vector<int>(named.begin(), named.begin() + static_cast<long>(k)));
    }
    if (after.empty()) return "";
    std::string ways;
    for (const legalpath& l : paths) ways += (ways.empty() ? "" : ", ") + pathtext(l.squares);
    return "there is no jump from " + std::to_string(named[best - 1]) + " to " + std::to_string(named[best]) +
           " (after " + after + "); the captures are " + ways;
}

// The reasons of a piece of the side to move whose move is not legal.
std::string ownpiecereason(const position& p, const std::vector<int>& named, bool capturing) {
    const std::vector<legalpath> paths = legalpaths(p);
    const int from = named.front();
    const int to = named.back();
    std::vector<const legalpath*> ends;
    for (const legalpath& l : paths) {
        if (l.squares.front() == from && l.squares.back() == to) ends.push_back(&l);
    }
    if (ends.size() > 1 && named.size() == 2) {
        std::string choices;
        for (const legalpath* l : ends) {
            if (!choices.empty()) choices += ", ";
            choices += pathtext(l->squares);
        }
        return "more than one capture goes from " + std::to_string(from) + " to " + std::to_string(to) + " (" +
               choices + "): give every landing square";
    }
    if (!ends.empty()) return "no capture takes that way; " + pathtext(ends.front()->squares) + " does";
    const bool captures = !paths.empty() && iscapture(paths.front().m, p.color);
    if (captures) {
        const std::string longer = unfinishedcapture(paths, named);
        if (!longer.empty()) return "the capture must be taken to its end: " + longer;
        const std::string past = capturepastitsend(paths, named);
        if (!past.empty()) return past;
        const std::string astray = capturegoneastray(paths, named);
        if (!astray.empty()) return astray;
        return "a capture is compulsory: " + capturelist(p);
    }
    const uint32_t target = 1u << squarebit(to);
    if (occupied(p) & target) return "square " + std::to_string(to) + " is not empty";
    if (capturing || named.size() > 2) return "there is nothing to capture from " + std::to_string(from);
    const uint32_t men = p.color == BLACK ? p.blackmen : p.whitemen;
    const bool backwards = p.color == BLACK ? to < from : to > from;
    if ((men & (1u << squarebit(from))) && backwards) return "a man does not move backwards";
    return "the piece on " + std::to_string(from) + " cannot move to " + std::to_string(to);
}

}  // namespace

std::string illegalreason(const position& p, const std::string& text) {
    std::vector<int> named;
    std::string fault;
    if (!namedsquares(text, named, fault)) return fault;
    movelist list;
    if (legalmoves(p, list) == 0) return sidename(p.color) + " has no move: the game is over";
    const uint32_t from = 1u << squarebit(named.front());
    if ((occupied(p) & from) == 0) return "no piece on " + std::to_string(named.front());
    const uint32_t theirs = p.color == BLACK ? whitepieces(p) : blackpieces(p);
    if (theirs & from) {
        return "the piece on " + std::to_string(named.front()) + " is " + sidename(p.color ^ 3) + "'s, and " +
               sidename(p.color) + " is to move";
    }
    const bool capturing = text.find_first_of("xX:") != std::string::npos;
    return ownpiecereason(p, named, capturing);
}

}  // namespace vorn
