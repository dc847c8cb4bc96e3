// The principal-variation text, read from the table along the stored best
// moves. The walk also marks the entries it passes; the node search treats
// marked positions as part of the principal variation. The status line of
// the search's counters.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchlists.h"

namespace vorn {

void pvtext(searchinfo* si, const position& p, char* text) {
    const uint32_t savedkey = si->hashkey;
    const uint32_t savedlock = si->hashlock;
    const piececount savedcounts = si->counts;
    std::strcpy(text, "pv ");
    size_t used = 3;
    int written = 0;
    position q = p;
    hashposition(q, si->hashkey, si->hashlock);
    for (int step = 0; step < MAXPLY && hashtableallocated(); ++step) {
        hashentry e;
        hashentry* slot = probehash(si->hashkey, si->hashlock, q.color, e);
        if (!slot) break;
        // The mark goes into the entry as read; another thread's rewrite of
        // the slot in between wins, which costs only the mark.
        hashentry marked = e;
        marked.data |= HASH_PVBIT;
        std::atomic_ref<hashentry>(*slot).compare_exchange_strong(e, marked, std::memory_order_relaxed);
        const int i = entrybest(marked.data);
        movelist list;
        int n = searchcaptures(q, list, i);
        if (n == 0) n = searchsteps(&si->history, q, list, i, 0);
        if (n == 0 || i >= n) break;
        if (written < 8) {
            movetext(list.moves[i], q, text + used);
            used += MOVETEXTSIZE - 1;
            text[used++] = ' ';
            text[used] = '\0';
            ++written;
        }
        makemove(q, list.moves[i]);
        si->counts = countpieces(q);
        hashposition(q, si->hashkey, si->hashlock);
    }
    si->hashkey = savedkey;
    si->hashlock = savedlock;
    si->counts = savedcounts;
}

void infoline(char* statustext, int depth, double seconds, const char* valuetext, const char* pv,
              const searchinfo& si) {
    if (!statustext) return;
    // Every thread's nodes: the helpers' as they last published them.
    const uint64_t nodes = si.nodes + runninghelpernodes(&si);
    const double rate = static_cast<double>(nodes) / (seconds + 0.01) / 1000.0;
    const float db = 100.0f * static_cast<float>(si.dbhits) /
                     (static_cast<float>(si.dbhits) + static_cast<float>(si.dbnotcached) + 1.0f);
    // The share of cut-offs on the first move; "-" before any cut-off (a
    // position decided before any node was searched).
    char cut[16] = "-";
    if (si.cutoffs != 0) {
        const float share = 100.0f * static_cast<float>(si.firstcutoffs) / static_cast<float>(si.cutoffs);
        std::snprintf(cut, sizeof cut, "%.1f%%", static_cast<double>(share));
    }
    std::snprintf(statustext, STATUSTEXTSIZE, "depth %i/%i/%.1f  time %.2fs  %s  nodes %" PRIu64 "  %ikN/s  db %.0f%c cut %s %s",
                  depth / 4, si.maxply, static_cast<double>(si.leafplies) / (static_cast<double>(si.leaves) + 0.01),
                  seconds, valuetext, nodes, static_cast<int>(rate), static_cast<double>(db), '%', cut, pv);
}

}  // namespace vorn
