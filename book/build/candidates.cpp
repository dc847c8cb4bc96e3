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

namespace {

// The best lines' candidates as they are offered: none in flight, none twice.
struct bestlineoffers {
    const buildplan& plan;
    const positionset& inflight;
    positionset& taken;
    std::vector<candidate> out;

    void offer(const position& p, double order) {
        if (inflight.count(p) || taken.count(p)) return;
        taken.insert(p);
        out.push_back(candidate{p, plan.besttime, 0, order});
    }
};

// Follows opening o's best line to its first position, at most bestplies
// plies past the opening, that needs a search for a best line's time and
// offers it, ordered by its ply and then by the opening. The line ends at a
// position in flight or with no move.
void offerbestline(booktree& tree, size_t o, bestlineoffers& offers) {
    const buildplan& plan = offers.plan;
    position p = plan.openings[o];
    for (int k = 0; k <= plan.bestplies; ++k) {
        if (offers.inflight.count(p)) return;
        if (needs(tree, p, plan.besttime, plan)) {
            offers.offer(p, k + static_cast<double>(o) / static_cast<double>(plan.openings.size() + 1));
            return;
        }
        const std::vector<position>& c = tree.children(p);
        if (c.empty()) return;
        p = c[static_cast<size_t>(tree.bestmove.at(p))];
    }
}

}  // namespace

std::vector<candidate> bestlinecandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                          positionset& taken) {
    bestlineoffers offers{plan, inflight, taken, {}};
    for (const position& p : plan.before) {
        if (needs(tree, p, plan.besttime, plan)) offers.offer(p, -1);
    }
    for (size_t o = 0; o < plan.openings.size(); ++o) offerbestline(tree, o, offers);
    sortbyorder(offers.out);
    return offers.out;
}

namespace {

// A position reached by the drop-out expansion and the cost of the path
// to it; the cheapest comes out of the queue first.
using costedposition = std::pair<double, position>;

struct cheaperfirst {
    bool operator()(const costedposition& a, const costedposition& b) const { return a.first > b.first; }
};

// The drop-out expansion: cheapest first over the searched positions, from
// the openings on.
struct dropoutwalk {
    booktree& tree;
    const buildplan& plan;
    const positionset& inflight;
    const positionset& taken;
    std::unordered_map<position, double, positionhash> cost;  // the cheapest path found to each position
    std::unordered_map<position, int, positionhash> plies;    // its length
    std::priority_queue<costedposition, std::vector<costedposition>, cheaperfirst> queue;
    std::vector<candidate> others;
    std::unordered_map<position, size_t, positionhash> otherat;  // each one's place in `others`

    // The searched openings, at no cost.
    void seed() {
        for (const position& p : plan.openings) {
            if (tree.find(p) != nullptr && !cost.count(p)) {
                cost[p] = 0;
                plies[p] = 0;
                queue.push({0, p});
            }
        }
    }

    // Takes the cheapest positions out until none is left; a path found
    // cheaper since a position was queued makes its older entry stale.
    void run() {
        while (!queue.empty()) {
            const auto [c0, p] = queue.top();
            queue.pop();
            if (c0 > cost[p] || plies[p] >= MAXPLIESPAST) continue;
            expand(p, c0);
        }
    }

    // Each move of p costs a ply and as much as its value lies below the
    // best move's.
    void expand(const position& p, double c0) {
        const int best = tree.value.at(p);
        const std::vector<position>& c = tree.children(p);
        for (size_t i = 0; i < c.size(); ++i) {
            const double step = c0 + PLYCOST + (best - tree.movevalue(p, i));
            if (const booknode* searched = tree.find(c[i]); searched != nullptr) {
                reachsearched(*searched, step, plies[p] + 1);
            } else {
                offerunsearched(c[i], step);
            }
        }
    }

    // A searched successor: offered again, at its first cost, when it is
    // not a best line's and its search ended short; walked on from when
    // the path is its cheapest yet.
    void reachsearched(const booknode& searched, double step, int ply) {
        const position& q = searched.p;
        if (searched.budget + 1e-9 < plan.besttime && endedshort(searched, plan.othertime, plan) && offerable(q) &&
            !otherat.count(q)) {
            add(q, step);
        }
        const auto it = cost.find(q);
        if (it == cost.end() || step < it->second) {
            cost[q] = step;
            plies[q] = ply;
            queue.push({step, q});
        }
    }

    // An unsearched successor: offered at the cheapest cost it is reached.
    void offerunsearched(const position& q, double step) {
        if (!offerable(q)) return;
        const auto at = otherat.find(q);
        if (at == otherat.end()) {
            add(q, step);
        } else if (step < others[at->second].order) {
            others[at->second].order = step;
        }
    }

    bool offerable(const position& q) const { return !inflight.count(q) && !taken.count(q); }

    void add(const position& q, double step) {
        otherat[q] = others.size();
        others.push_back(candidate{q, plan.othertime, 1, step});
    }
};

}  // namespace

std::vector<candidate> dropoutcandidates(booktree& tree, const buildplan& plan, const positionset& inflight,
                                         const positionset& taken) {
    dropoutwalk walk{tree, plan, inflight, taken, {}, {}, {}, {}, {}};
    walk.seed();
    walk.run();
    sortbyorder(walk.others);
    return walk.others;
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
