// Move notation.
#include "board/notation.h"

#include <cstdio>
#include <vector>

#include "board/captures.h"
#include "board/directions.h"
#include "board/moves.h"

namespace vorn {
namespace {

struct squares {
    int from;
    int to;
    bool capture;
};

using step = uint32_t (*)(uint32_t);
constexpr step FORWARDBLACK[] = {upright, upleft};
constexpr step FORWARDWHITE[] = {downright, downleft};
constexpr step ALLWAYS[] = {upright, upleft, downright, downleft};

// Jump by jump from `at` over every piece still to take, onto empty squares,
// ending on `end`; the landing squares are appended to path. The pieces are
// removed as they are taken, so none is jumped twice.
template <size_t N>
bool walkjumps(uint32_t at, uint32_t end, uint32_t totake, uint32_t empty, const step (&ways)[N],
               std::vector<int>& path) {
    if (totake == 0) return at == end;
    for (const step way : ways) {
        const uint32_t over = way(at);
        const uint32_t land = way(over);
        if ((over & totake) == 0 || (land & empty) == 0) continue;
        path.push_back(bitindex(land));
        if (walkjumps(land, end, totake & ~over, empty, ways, path)) return true;
        path.pop_back();
    }
    return false;
}

// Every way of walkjumps, each complete path appended to paths.
template <size_t N>
void walkalljumps(uint32_t at, uint32_t end, uint32_t totake, uint32_t empty, const step (&ways)[N],
                  std::vector<int>& path, std::vector<std::vector<int>>& paths) {
    if (totake == 0) {
        if (at == end) paths.push_back(path);
        return;
    }
    for (const step way : ways) {
        const uint32_t over = way(at);
        const uint32_t land = way(over);
        if ((over & totake) == 0 || (land & empty) == 0) continue;
        path.push_back(bitindex(land));
        walkalljumps(land, end, totake & ~over, empty, ways, path, paths);
        path.pop_back();
    }
}

// The start and end squares of a move. A king capture that comes back to its
// start square has an empty own mask; its start is the king that can jump
// all around through the captured pieces.
squares movesquares(const move& m, const position& p) {
    const uint32_t mask = signature(m, p.color);
    const uint32_t own = p.color == BLACK ? blackpieces(p) : whitepieces(p);
    const uint32_t taken = p.color == BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
    squares s{0, 0, taken != 0};
    uint32_t from = mask & own;
    uint32_t to = mask & ~own;
    if (from == 0) {
        std::vector<int> path;
        from = capturepath(p, m, path) ? 1u << path.front() : (p.color == BLACK ? p.blackkings : p.whitekings);
        to = from;
    }
    if (from) s.from = squarenumber(bitindex(from));
    if (to) s.to = squarenumber(bitindex(to));
    return s;
}

}  // namespace

bool capturepath(const position& p, const move& m, std::vector<int>& path) {
    path.clear();
    const bool black = p.color == BLACK;
    const uint32_t taken = black ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
    if (taken == 0) return false;
    const uint32_t own = black ? blackpieces(p) : whitepieces(p);
    const uint32_t ownmen = black ? p.blackmen : p.whitemen;
    const uint32_t mask = signature(m, p.color);
    // A king back on its start square has no own mask: each king is tried.
    uint32_t starts = mask & own;
    if (starts == 0) starts = black ? p.blackkings : p.whitekings;
    for (; starts; starts &= starts - 1) {
        const uint32_t start = lowestbit(starts);
        const uint32_t end = (mask & ~own) ? (mask & ~own) : start;
        const uint32_t empty = emptysquares(p) | start;
        path.assign(1, bitindex(start));
        const bool found = (start & ownmen)
                               ? (black ? walkjumps(start, end, taken, empty, FORWARDBLACK, path)
                                        : walkjumps(start, end, taken, empty, FORWARDWHITE, path))
                               : walkjumps(start, end, taken, empty, ALLWAYS, path);
        if (found) return true;
    }
    path.clear();
    return false;
}

std::vector<std::vector<int>> capturepaths(const position& p, const move& m) {
    std::vector<std::vector<int>> paths;
    const bool black = p.color == BLACK;
    const uint32_t taken = black ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
    if (taken == 0) return paths;
    const uint32_t own = black ? blackpieces(p) : whitepieces(p);
    const uint32_t ownmen = black ? p.blackmen : p.whitemen;
    const uint32_t mask = signature(m, p.color);
    uint32_t starts = mask & own;
    if (starts == 0) starts = black ? p.blackkings : p.whitekings;
    for (; starts; starts &= starts - 1) {
        const uint32_t start = lowestbit(starts);
        const uint32_t end = (mask & ~own) ? (mask & ~own) : start;
        const uint32_t empty = emptysquares(p) | start;
        std::vector<int> path(1, bitindex(start));
        if ((start & ownmen) == 0) {
            walkalljumps(start, end, taken, empty, ALLWAYS, path, paths);
        } else if (black) {
            walkalljumps(start, end, taken, empty, FORWARDBLACK, path, paths);
        } else {
            walkalljumps(start, end, taken, empty, FORWARDWHITE, path, paths);
        }
    }
    return paths;
}

void movetext(const move& m, const position& p, char* text) {
    const squares s = movesquares(m, p);
    std::snprintf(text, MOVETEXTSIZE, "%2i%c%2i", s.from, s.capture ? 'x' : '-', s.to);
}

std::string movestring(const move& m, const position& p) {
    const squares s = movesquares(m, p);
    return std::to_string(s.from) + (s.capture ? "x" : "-") + std::to_string(s.to);
}

namespace {

// Whether the squares name the move in full: a step by its two squares, a
// capture by its start and every landing square, each jump over one of the
// pieces it takes.
bool namesinfull(const position& p, const move& m, const squares& s, const std::vector<int>& named) {
    if (s.from != named.front() || s.to != named.back()) return false;
    if (!s.capture) return named.size() == 2;
    const uint32_t taken = p.color == BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
    if (static_cast<size_t>(popcount(taken)) != named.size() - 1) return false;
    uint32_t left = taken;
    for (size_t k = 0; k + 1 < named.size(); ++k) {
        const int a = squarebit(named[k]);
        const int b = squarebit(named[k + 1]);
        const int ra = a / 4, rb = b / 4;
        const int ca = 2 * (a % 4) + (ra & 1), cb = 2 * (b % 4) + (rb & 1);
        if ((ra - rb != 2 && rb - ra != 2) || (ca - cb != 2 && cb - ca != 2)) return false;
        const int rm = (ra + rb) / 2, cm = (ca + cb) / 2;
        const uint32_t over = 1u << (4 * rm + (cm - (rm & 1)) / 2);
        if ((left & over) == 0) return false;
        left &= ~over;
    }
    return true;
}

}  // namespace

bool parsemove(const position& p, const std::string& text, move& out) {
    // The squares named, in order.
    std::vector<int> named;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 32) return false;
        } else if (c == '-' || c == 'x' || c == 'X' || c == ':') {
            if (value < 0) return false;
            named.push_back(value);
            value = -1;
        } else {
            return false;
        }
    }
    if (value < 0) return false;
    named.push_back(value);
    if (named.size() < 2) return false;
    for (int n : named) {
        if (n < 1 || n > 32) return false;
    }

    movelist list;
    const int count = legalmoves(p, list);
    // A text that names a move in full is that move, even when another
    // capture has the same start and end (a single jump and a longer loop
    // that ends where it does). Start and end alone stand for a longer
    // capture only when no move is named in full by them, and only when
    // they leave no choice but between identical results.
    int found = -1;
    for (const bool infull : {true, false}) {
        if (!infull && named.size() > 2) break;
        for (int i = 0; i < count; ++i) {
            const move& m = list.moves[i];
            const squares s = movesquares(m, p);
            if (infull ? !namesinfull(p, m, s, named) : (s.from != named.front() || s.to != named.back())) continue;
            if (found >= 0 && !(list.moves[found] == m)) return false;  // ambiguous
            found = i;
        }
        if (found >= 0) break;
    }
    if (found < 0) return false;
    out = list.moves[found];
    return true;
}

}  // namespace vorn
