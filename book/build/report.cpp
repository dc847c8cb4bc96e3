// The summary of a book build.
#include "book/build/report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vorn {
namespace {

// The positions on the best lines (searched for a best line's time, each
// followed by its best move) and how many plies past its opening each line
// reaches.
struct bestlines {
    std::vector<int> reach;  // sorted
    positionset online;
    double leastonline = 1e9;  // the shortest search of a position on them
};

bestlines followbestlines(booktree& tree, const buildplan& plan) {
    bestlines lines;
    for (const position& start : plan.openings) {
        position p = start;
        int k = 0;
        for (; k <= MAXPLIESPAST; ++k) {
            const booknode* node = tree.find(p);
            if (node == nullptr || node->budget + 1e-9 < plan.besttime) break;
            if (lines.online.insert(p).second) lines.leastonline = std::min(lines.leastonline, node->seconds);
            const std::vector<position>& c = tree.children(p);
            if (c.empty()) break;
            p = c[static_cast<size_t>(tree.bestmove.at(p))];
        }
        lines.reach.push_back(k);
    }
    std::sort(lines.reach.begin(), lines.reach.end());
    return lines;
}

// The time spent on the positions searched for a best line's time and on
// the others.
struct searchcost {
    double best = 0, other = 0, least = 1e9;
    size_t bestcount = 0, depthsum = 0;
};

searchcost costof(const booktree& tree, const buildplan& plan) {
    searchcost cost;
    for (const auto& [p, node] : tree.nodes) {
        cost.depthsum += static_cast<size_t>(node.depth);
        if (node.budget + 1e-9 >= plan.besttime) {
            cost.best += node.seconds;
            ++cost.bestcount;
            cost.least = std::min(cost.least, node.seconds);
        } else {
            cost.other += node.seconds;
        }
    }
    return cost;
}

}  // namespace

std::string buildreport(booktree& tree, const buildplan& plan) {
    const bestlines lines = followbestlines(tree, plan);
    const searchcost cost = costof(tree, plan);
    const std::vector<int>& reach = lines.reach;
    const size_t n = tree.nodes.size();
    if (reach.empty() || n == 0) return "";
    const size_t short_ =
        static_cast<size_t>(std::count_if(reach.begin(), reach.end(), [&](int k) { return k < plan.bestplies; }));
    char text[1024];
    std::snprintf(text, sizeof text,
                  "best lines searched for %.3g s or more reach %d to %d plies past the openings (median %d; "
                  "%zu short of %d; %zu positions on them, searched for %.1f s at the least); "
                  "%zu positions searched that long (%.0f s, the least %.1f s), %zu others (%.0f s); "
                  "mean depth %.1f plies\n",
                  plan.besttime, reach.front(), reach.back(), reach[reach.size() / 2], short_, plan.bestplies,
                  lines.online.size(), lines.online.empty() ? 0.0 : lines.leastonline, cost.bestcount, cost.best,
                  cost.bestcount ? cost.least : 0.0, n - cost.bestcount, cost.other,
                  static_cast<double>(cost.depthsum) / static_cast<double>(n));
    return text;
}

}  // namespace vorn
