// Choosing the next positions to search.
#include "book/build/candidates.h"

#include <algorithm>
#include <cstdlib>
#include <queue>
#include <unordered_map>
#include <utility>

namespace vorn {
namespace {

// Drop-out expansion: each ply costs PLYCOST, each move as much as its
// value lies below the best move's.
constexpr int PLYCOST = 4;

// Whether a position must be searched for at least this budget.
bool needs(const booktree& tree, const position& p, double budget, const buildplan& plan) {
    const booknode* node = tree.find(p);
    return node == nullptr || node->budget + 1e-9 < budget || endedshort(*node, budget, plan);
}

void sortbyorder(std::vector<candidate>& list) {
    std::sort(list.begin(), list.end(), [](const candidate& a, const candidate& b) { return a.order < b.order; });
}

// Takes candidates in order while fewer than `wanted` are chosen; one not
// searched before only while there is room for new positions.
struct picker {
    const booktree& tree;
    size_t wanted;
    size_t newroom;
    size_t fresh = 0;  // chosen ones not searched before

    void take(const std::vector<candidate>& list, std::vector<candidate>& out) {
        for (const candidate& c : list) {
            if (out.size() >= wanted) break;
            if (fits(c)) out.push_back(c);
        }
    }
    bool fits(const candidate& c) {
        if (tree.find(c.p) != nullptr) return true;
        if (fresh >= newroom) return false;
        ++fresh;
        return true;
    }
};

}  // namespace

bool endedshort(const booknode& node, double budget, const buildplan& plan) {
    // The state keeps hundredths of a second.
    if (node.values.empty() || node.seconds + 0.005 >= budget || node.depth >= plan.deepest) return false;
    const int best = *std::max_element(node.values.begin(), node.values.end());
    return std::abs(best) <= plan.decided;
}

std::vector<candidate> bestlinecandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                          positionset& taken) {
    std::vector<candidate> out;
    auto offer = [&](const position& p, double order) {
        if (inflight.count(p) || taken.count(p)) return;
        taken.insert(p);
        out.push_back(candidate{p, plan.besttime, 0, order});
    };
    for (const position& p : plan.before) {
        if (needs(tree, p, plan.besttime, plan)) offer(p, -1);
    }
    for (size_t o = 0; o < plan.openings.size(); ++o) {
        position p = plan.openings[o];
        for (int k = 0; k <= plan.bestplies; ++k) {
            if (inflight.count(p)) break;
            if (needs(tree, p, plan.besttime, plan)) {
                offer(p, k + static_cast<double>(o) / static_cast<double>(plan.openings.size() + 1));
                break;
            }
            const std::vector<position>& c = tree.children(p);
            if (c.empty()) break;
            p = c[static_cast<size_t>(tree.bestmove.at(p))];
        }
    }
    sortbyorder(out);
    return out;
}

std::vector<candidate> dropoutcandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                         const positionset& taken) {
    std::unordered_map<position, double, positionhash> cost;
    std::unordered_map<position, int, positionhash> plies;
    using entry = std::pair<double, position>;
    auto later = [](const entry& a, const entry& b) { return a.first > b.first; };
    std::priority_queue<entry, std::vector<entry>, decltype(later)> queue(later);
    for (const position& p : plan.openings) {
        if (tree.find(p) != nullptr && !cost.count(p)) {
            cost[p] = 0;
            plies[p] = 0;
            queue.push({0, p});
        }
    }
    std::vector<candidate> others;
    std::unordered_map<position, size_t, positionhash> otherat;
    while (!queue.empty()) {
        const auto [c0, p] = queue.top();
        queue.pop();
        if (c0 > cost[p]) continue;
        if (plies[p] >= MAXPLIESPAST) continue;
        const int best = tree.value.at(p);
        const std::vector<position>& c = tree.children(p);
        for (size_t i = 0; i < c.size(); ++i) {
            const double step = c0 + PLYCOST + (best - tree.movevalue(p, i));
            const position& q = c[i];
            if (const booknode* searched = tree.find(q); searched != nullptr) {
                if (searched->budget + 1e-9 < plan.besttime && endedshort(*searched, plan.othertime, plan) &&
                    !inflight.count(q) && !taken.count(q) && !otherat.count(q)) {
                    otherat[q] = others.size();
                    others.push_back(candidate{q, plan.othertime, 1, step});
                }
                const auto it = cost.find(q);
                if (it == cost.end() || step < it->second) {
                    cost[q] = step;
                    plies[q] = plies[p] + 1;
                    queue.push({step, q});
                }
            } else if (!inflight.count(q) && !taken.count(q)) {
                const auto at = otherat.find(q);
                if (at == otherat.end()) {
                    otherat[q] = others.size();
                    others.push_back(candidate{q, plan.othertime, 1, step});
                } else if (step < others[at->second].order) {
                    others[at->second].order = step;
                }
            }
        }
    }
    sortbyorder(others);
    return others;
}

std::vector<candidate> choosecandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                        size_t wanted, size_t newroom) {
    positionset taken;
    picker pick{tree, wanted, newroom};
    std::vector<candidate> out;
    // The best lines' candidates are sorted before the room for new
    // positions is counted out.
    pick.take(bestlinecandidates(tree, plan, inflight, taken), out);
    if (out.size() >= wanted) return out;
    pick.take(dropoutcandidates(tree, plan, inflight, taken), out);
    return out;
}

}  // namespace vorn
