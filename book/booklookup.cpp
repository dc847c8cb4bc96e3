// Book lookup: the root's slot, the book values of its successors and the
// choice among them by the book mode.
#include "book/booklookup.h"

#include <cstring>
#include <ctime>
#include <random>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "book/booktable.h"
#include "log/log.h"

namespace vorn {
namespace {

// Candidates of mode 1: within this much of the best value, and above the floor.
constexpr int NEARMARGIN = 10;
// Both limits are strict: with a best value of 12 another move needs at least 3, and exactly -30
// is out. The best move itself is not held to the floor.
constexpr int NEARFLOOR = -30;

// The book generates moves as the driver does: captures when there are any.
int bookmoves(const position& p, movelist& list) {
    // The indices stored in the book count moves in this order, so the stored move and the
    // candidates must both come from this generator.
    const int n = generatecaptures(p, list, 0);
    return n != 0 ? n : generatemoves(nullptr, p, list, 0, 0);
}

// Appends one book move to a status text of BOOKSTATUSSIZE bytes.
void appendchoice(char* text, const char* movename, int value, int depth) {
    const size_t used = std::strlen(text);
    // The text is cut at the buffer's end: with 1020 characters used, three more and the
    // terminator fit. Once it is full, further moves are dropped.
    if (used + 1 < BOOKSTATUSSIZE) std::snprintf(text + used, BOOKSTATUSSIZE - used, "%s v%i d%i   ", movename, value, depth);
}

}  // namespace

namespace {

// The slots of a position's probe: BOOKPROBES of them from its key modulo
// the count, wrapping at the end. The match is the first slot holding the
// position's lock and side to move, or with lastmatch the last one; the log
// (may be null) receives each slot examined, up to the match.
const bookentry* probeslots(const position& p, bool lastmatch, std::FILE* log, uint32_t& foundslot) {
    uint32_t key, lock;
    hashposition(p, key, lock);
    const uint32_t side = bookside(p.color);
    const bookentry* found = nullptr;
    uint32_t slot = key % book.count;
    for (int i = 0; i < BOOKPROBES && (lastmatch || found == nullptr); ++i) {
        const bookentry& e = book.entries[slot];
        if (log != nullptr) {
            char line[96];
            std::snprintf(line, sizeof line, "iteration %i index %u: %i =? %i", i, slot, static_cast<int32_t>(e.lock),
                          static_cast<int32_t>(lock));
            logwrite(log, line);
            if (e.lock == lock) logwrite(log, "\npotential match in book found");
        }
        if (e.lock == lock && bookentryside(e.data) == side) {
            found = &e;
            foundslot = slot;
        }
        if (++slot == book.count) slot = 0;
    }
    return found;
}

}  // namespace

const bookentry* probebook(const position& p) {
    if (!bookloaded()) return nullptr;
    uint32_t slot = 0;
    return probeslots(p, true, nullptr, slot);
}

int bookchoices(const position& p, bookchoice* choices) {
    movelist list;
    const int n = bookmoves(p, list);
    for (int i = 0; i < n; ++i) {
        choices[i] = bookchoice{i, NOTINBOOK, 0};
        const bookentry* e = probebook(aftermove(p, list.moves[i]));
        if (e != nullptr) {
            // The successor is rated for the opponent and its depth lacks the move just made: a
            // stored value of -12 at depth 9 becomes 12 at depth 10.
            choices[i].value = -bookvalue(e->data);
            choices[i].depth = bookdepth(e->data) + 1;
        }
    }
    // Passes of adjacent exchanges: equal keys keep their generation order.
    for (int pass = 0; pass < n; ++pass) {
        for (int i = 0; i + 1 < n; ++i) {
            // Depth decides between equal values: value 5 depth 20 gives 520, ahead of value 5
            // depth 14 (514) and value 4 depth 30 (430). A depth lead of more than 100 would
            // outweigh one point of value.
            if (choices[i].value * 100 + choices[i].depth < choices[i + 1].value * 100 + choices[i + 1].depth) {
                const bookchoice t = choices[i];
                choices[i] = choices[i + 1];
                choices[i + 1] = t;
            }
        }
    }
    return n;
}

bool booklookup(const position& p, int mode, int& value, int& depth, int& moveindex, char* statustext,
                std::FILE* log) {
    if (!bookloaded()) return false;
    printboard(p, log);
    uint32_t key, lock;
    hashposition(p, key, lock);
    const uint32_t first = key % book.count;
    char line[160];
    std::snprintf(line, sizeof line, "hash is %i (key) %i (lock), index is %u, searching through %u book entries",
                  static_cast<int32_t>(key), static_cast<int32_t>(lock), first, book.count);
    logwrite(log, line);

    // The root: the first slot with its lock and side to move.
    uint32_t slot = 0;
    const bookentry* root = probeslots(p, false, log, slot);
    if (root != nullptr) {
        std::snprintf(line, sizeof line, "found position in book at index %u", slot);
    } else {
        std::snprintf(line, sizeof line, "position not found in book after %i iterations", BOOKPROBES);
    }
    logwrite(log, line);
    if (root == nullptr) return false;

    const int storedindex = bookmoveindex(root->data);
    const int storedvalue = bookvalue(root->data);
    const int storeddepth = bookdepth(root->data);
    movelist list;
    const int n = bookmoves(p, list);
    char storedtext[MOVETEXTSIZE] = "";
    if (storedindex < n) movetext(list.moves[storedindex], p, storedtext);

    value = storedvalue;
    depth = storeddepth;
    moveindex = storedindex;

    // The first generated move's successor decides whether the successors
    // are listed at all.
    if (n == 0 || probebook(aftermove(p, list.moves[0])) == nullptr) {
        if (statustext != nullptr) {
            std::snprintf(statustext, BOOKSTATUSSIZE, "book move: %s v %i d %i", storedtext, storedvalue, storeddepth);
        }
        return true;
    }

    bookchoice choices[MAXMOVES];
    bookchoices(p, choices);
    int nb = 0;
    for (int i = 0; i < n; ++i) {
        if (choices[i].value != NOTINBOOK) nb = i + 1;
    }
    if (statustext != nullptr) {
        std::snprintf(statustext, BOOKSTATUSSIZE, "book  ");
        for (int i = 0; i < n; ++i) {
            if (choices[i].value == NOTINBOOK) continue;
            char text[MOVETEXTSIZE];
            movetext(list.moves[choices[i].index], p, text);
            appendchoice(statustext, text, choices[i].value, choices[i].depth);
        }
    }

    if (mode < BOOKMODE_NEAR || mode >= BOOKMODE_STORED || nb <= 1) return true;
    int h = 0;
    for (int i = 1; i < n; ++i) {
        if (mode == BOOKMODE_BEST ? choices[i].value == choices[0].value
                                  : choices[i].value > choices[0].value - NEARMARGIN && choices[i].value > NEARFLOOR) {
            h = i;
        }
    }
    std::minstd_rand random(book.fixedseed ? book.seed : static_cast<uint32_t>(std::time(nullptr)));
    const int r = static_cast<int>(random() % static_cast<uint32_t>(h + 1));
    value = choices[r].value;
    depth = choices[r].depth;
    moveindex = choices[r].index;
    return true;
}

}  // namespace vorn
