// The status line, written from the status record.
#include "search/statusline.h"

#include <cinttypes>
#include <cstdio>

#include "board/moves.h"
#include "board/notation.h"
#include "search/helpers.h"
#include "search/search.h"

namespace vorn {

// Turns a search's counters into a status record, and the record into text. recordsearch fills in
// the root, value and line and passes the record to recount for the counters; recount can also run
// alone to refresh them. writestatusline then formats the record, with linetext replaying its
// moves from the root.
searchresult recount(const searchinfo& si, searchresult r) {
    r.deepestply = si.maxply;
    // The 0.01 keeps the division defined before any leaf is counted: 0 plies over 0 leaves gives
    // 0.
    r.leafplies = static_cast<double>(si.leafplies) / (static_cast<double>(si.leaves) + 0.01);
    // Every thread's nodes: the helpers' as they last published them.
    r.nodes = si.nodes + runninghelpernodes(&si);
    r.dbshare = 100.0f * static_cast<float>(si.dbhits) /
                (static_cast<float>(si.dbhits) + static_cast<float>(si.dbnotcached) + 1.0f);
    r.cutoffs = si.cutoffs != 0;
    r.firstcutshare = r.cutoffs ? 100.0f * static_cast<float>(si.firstcutoffs) / static_cast<float>(si.cutoffs) : 0;
    return r;
}

searchresult recordsearch(searchinfo* si, const position& p, int depth, double seconds, int value, valuebound bound) {
    searchresult r;
    r.root = p;
    // Depth is in quarter plies, so 36 is shown as 9.
    r.plies = depth / 4;
    r.seconds = seconds;
    r.value = value;
    r.bound = bound;
    r.linelength = pvline(si, p, r.line, LINEMOVES);
    return recount(*si, r);
}

std::string linetext(const searchresult& r) {
    std::string text;
    position q = r.root;
    for (int k = 0; k < r.linelength && k < LINEMOVES; ++k) {
        char m[MOVETEXTSIZE];
        movetext(r.line[k], q, m);
        text += m;
        text += ' ';
        // Each move is written in the position before it, so q advances only after the text is
        // made.
        makemove(q, r.line[k]);
    }
    return text;
}

void writestatusline(char* statustext, const searchresult& r) {
    if (!statustext) return;
    // Thousands of nodes a second; 123456 nodes in 0.52 s give 123456 / 0.53 / 1000, printed as
    // 232.
    const double rate = static_cast<double>(r.nodes) / (r.seconds + 0.01) / 1000.0;
    // The share of cut-offs on the first move; "-" before any cut-off (a
    // position decided before any node was searched).
    char cut[16] = "-";
    if (r.cutoffs) std::snprintf(cut, sizeof cut, "%.1f%%", static_cast<double>(r.firstcutshare));
    std::snprintf(statustext, STATUSTEXTSIZE,
                  "depth %i/%i/%.1f  time %.2fs  value%c%i  nodes %" PRIu64 "  %ikN/s  db %.0f%c cut %s pv %s",
                  r.plies, r.deepestply, r.leafplies, r.seconds, static_cast<char>(r.bound), r.value, r.nodes,
                  static_cast<int>(rate), static_cast<double>(r.dbshare), '%', cut, linetext(r).c_str());
}

}  // namespace vorn
