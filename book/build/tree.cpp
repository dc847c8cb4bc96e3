// The book tree: the searched positions, their successors and the minimax
// backup of bookgen's values through them.
#include "book/build/tree.h"

#include <algorithm>
#include <tuple>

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

namespace {

// A searched position's best move as the backup sees it: the highest
// value, and of equal values the one with the most depth behind it.
struct backedmove {
    int value;
    int depth;
    int index;
};

// The backup's walk: depth first, each position once. A position met again
// on its own path (only kings can go round in circles) counts as not in the
// book there.
struct backupwalk {
    booktree& tree;
    positionset open;  // the path being walked

    void visit(const position& p) {
        open.insert(p);
        const backedmove best = bestof(p);
        open.erase(p);
        tree.value[p] = best.value;
        tree.depth[p] = std::min(best.depth, BOOKDEPTHMAX);
        tree.bestmove[p] = best.index;
    }

    // Move i's value and depth: bookgen's, or the searched successor's
    // backed-up value (negated) with one ply more.
    backedmove worth(const booknode& node, const position& successor, size_t i) {
        if (!tree.nodes.count(successor) || open.count(successor)) {
            return backedmove{node.values[i], node.depth, static_cast<int>(i)};
        }
        if (!tree.value.count(successor)) visit(successor);
        return backedmove{-tree.value.at(successor), tree.depth.at(successor) + 1, static_cast<int>(i)};
    }

    // A position with no move is lost for the side to move.
    backedmove bestof(const position& p) {
        const booknode& node = tree.nodes.at(p);
        const std::vector<position>& c = tree.children(p);
        backedmove best{-2001, node.depth, 0};
        for (size_t i = 0; i < c.size() && i < node.values.size(); ++i) {
            const backedmove m = worth(node, c[i], i);
            if (m.value > best.value || (m.value == best.value && m.depth > best.depth)) best = m;
        }
        if (c.empty()) best.value = -2000;
        return best;
    }
};

}  // namespace

void booktree::backup() {
    value.clear();
    depth.clear();
    bestmove.clear();
    backupwalk walk{*this, {}};
    for (const auto& [p, node] : nodes) {
        if (!value.count(p)) walk.visit(p);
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
    std::sort(out.begin(), out.end(),
              [](const bookposition& a, const bookposition& b) { return positionbefore(a.p, b.p); });
    return out;
}

}  // namespace vorn
