// The book tree: the searched positions, their successors and the minimax
// backup of bookgen's values through them.
#include "book/build/tree.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_set>

#include "board/moves.h"
#include "book/bookentry.h"

namespace vorn {

size_t positionhash::operator()(const position& p) const {
    uint64_t h = (static_cast<uint64_t>(p.blackmen) << 32 | p.whitemen) * 0x9e3779b97f4a7c15ull;
    h ^= (static_cast<uint64_t>(p.blackkings) << 32 | p.whitekings) + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ static_cast<uint64_t>(p.color));
}

bool positionbefore(const position& a, const position& b) {
    return std::tie(a.blackmen, a.blackkings, a.whitemen, a.whitekings, a.color) <
           std::tie(b.blackmen, b.blackkings, b.whitemen, b.whitekings, b.color);
}

const booknode* booktree::find(const position& p) const {
    const auto it = nodes.find(p);
    return it == nodes.end() ? nullptr : &it->second;
}

// The moves bookgen gives values for: every legal move, in generation order.
const std::vector<position>& booktree::children(const position& p) {
    auto it = successors.find(p);
    if (it != successors.end()) return it->second;
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<position> c;
    for (int i = 0; i < n; ++i) c.push_back(aftermove(p, list.moves[i]));
    return successors.emplace(p, std::move(c)).first->second;
}

void booktree::backup() {
    value.clear();
    depth.clear();
    bestmove.clear();
    std::unordered_set<position, positionhash> open;
    // Depth-first with memo; a position met again on its own path (only
    // kings can go round in circles) counts as not in the book there.
    std::function<void(const position&)> visit = [&](const position& p) {
        const booknode& node = nodes.at(p);
        open.insert(p);
        const std::vector<position>& c = children(p);
        int best = -2001, bestdepth = node.depth, index = 0;
        for (size_t i = 0; i < c.size() && i < node.values.size(); ++i) {
            int v = node.values[i];
            int d = node.depth;
            if (nodes.count(c[i]) && !open.count(c[i])) {
                if (!value.count(c[i])) visit(c[i]);
                v = -value.at(c[i]);
                d = depth.at(c[i]) + 1;
            }
            if (v > best || (v == best && d > bestdepth)) {
                best = v;
                bestdepth = d;
                index = static_cast<int>(i);
            }
        }
        if (c.empty()) best = -2000;
        open.erase(p);
        value[p] = best;
        depth[p] = std::min(bestdepth, BOOKDEPTHMAX);
        bestmove[p] = index;
    };
    for (const auto& [p, node] : nodes) {
        if (!value.count(p)) visit(p);
    }
}

int booktree::movevalue(const position& p, size_t i) {
    const booknode& node = nodes.at(p);
    const position& c = children(p)[i];
    const auto it = value.find(c);
    if (nodes.count(c) && it != value.end()) return -it->second;
    return i < node.values.size() ? node.values[i] : -2000;
}

std::vector<bookposition> booktree::bookpositions() const {
    std::vector<bookposition> out;
    for (const auto& [p, node] : nodes) {
        const int index = bestmove.at(p);
        if (index > BOOKINDEXMAX) continue;
        out.push_back(bookposition{p, index, value.at(p), depth.at(p)});
    }
    std::sort(out.begin(), out.end(), [](const bookposition& a, const bookposition& b) { return positionbefore(a.p, b.p); });
    return out;
}

}  // namespace vorn
