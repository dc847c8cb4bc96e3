// The principal-variation text, read from the table along the stored best
// moves. The walk also marks the entries it passes; the node search treats
// marked positions as part of the principal variation.
#include <cstdio>
#include <cstring>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "search/hashtable.h"
#include "search/searchresult.h"
#include "search/search.h"
#include "search/searchlists.h"

namespace vorn {

int pvline(searchinfo* si, const position& p, move* line, int most) {
    const uint32_t savedkey = si->hashkey;
    const uint32_t savedlock = si->hashlock;
    const piececount savedcounts = si->counts;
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
        if (written < most) line[written++] = list.moves[i];
        makemove(q, list.moves[i]);
        si->counts = countpieces(q);
        hashposition(q, si->hashkey, si->hashlock);
    }
    si->hashkey = savedkey;
    si->hashlock = savedlock;
    si->counts = savedcounts;
    return written;
}

void pvtext(searchinfo* si, const position& p, char* text) {
    move line[LINEMOVES];
    const int n = pvline(si, p, line, LINEMOVES);
    std::strcpy(text, "pv ");
    size_t used = 3;
    position q = p;
    for (int k = 0; k < n; ++k) {
        movetext(line[k], q, text + used);
        used += MOVETEXTSIZE - 1;
        text[used++] = ' ';
        text[used] = '\0';
        makemove(q, line[k]);
    }
}

}  // namespace vorn
