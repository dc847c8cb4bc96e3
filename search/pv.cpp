// The principal-variation text, read from the table along the stored best
// moves. The walk also marks the entries it passes; the node search treats
// marked positions as part of the principal variation.
#include <cstring>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "search/search.h"
#include "search/searchstate.h"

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
    for (int step = 0; step < MAXPLY && engine.table.entries; ++step) {
        hashentry* e = probehash(si->hashkey, si->hashlock, q.color);
        if (!e) break;
        e->data |= HASH_PVBIT;
        const int i = entrybest(e->data);
        movelist list;
        int n = generatecaptures(q, list, i);
        if (n == 0) n = generatemoves(si, q, list, i, 0);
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

}  // namespace vorn
