// The best moves of a position with their values and lines.
#include "interface/analyzelines.h"

#include <algorithm>

#include "board/moves.h"
#include "board/notation.h"
#include "interface/analyze.h"
#include "search/score.h"
#include "search/searchinfo.h"

namespace vorn {

// Gives the text after the " pv " marker, whose four characters are skipped: "... pv 11-15 23-19 "
// yields "11-15 23-19 ". Without the marker the line is empty.
std::string linefromstatus(const std::string& status) {
    const size_t at = status.find(" pv ");
    return at == std::string::npos ? std::string() : status.substr(at + 4);
}

std::vector<analysedmove> analysemoves(const position& p, int mode, int maxdepth, double seconds) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<analysedmove> found;
    for (int i = 0; i < n; ++i) {
        const position child = aftermove(p, list.moves[i]);
        char status[STATUSTEXTSIZE] = "";
        int32_t ignored = 0;
        // The move already played counts as one ply, so a depth of 9 searches the successor to 8,
        // never below 1.
        const int depth = mode == ANALYZE_DEPTH ? std::max(1, maxdepth - 1) : maxdepth;
        // The time is split evenly: 10 seconds over 8 moves gives 1.25 each.
        const int value = valueofmove(analyzebody(child, mode, depth, seconds / n, &ignored, status));
        found.push_back({movestring(list.moves[i], p), value, status});
    }
    // The stable sort keeps moves of equal value in generation order.
    std::stable_sort(found.begin(), found.end(),
                     [](const analysedmove& a, const analysedmove& b) { return a.value > b.value; });
    return found;
}

}  // namespace vorn
