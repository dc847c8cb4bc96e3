// The term breakdown that the staticevaluation command shows.
#include <cstdio>

#include "db/lookup.h"
#include "eval/evaluation.h"
#include "eval/tables.h"

namespace vorn {

evaluationbreakdown breakdown(const position& p) {
    const piececount c = countpieces(p);
    // Zeroing matters because positionalterms adds into its seven terms and expects them to start
    // at zero.
    evaluationbreakdown b = {};
    // A dblimit of 0 keeps the probe out of any position with pieces, so the total is purely
    // static. The lazy exits still apply around bound 0: material of 500 halves to 250, beyond
    // 201, and returns 250 without the later terms.
    b.total = evaluation(p, c, 0, 0, 0);
    const int sign = p.color == BLACK ? 1 : -1;
    evalterms& t = b.terms;
    t.material = sign * evaltables.materialtable[materialindex(c)];
    freekings free;
    // Already signed for the side to move; it must run before positionalterms, which takes the
    // kings left in free.
    t.selftrap = selftrap(p, c, free);
    t.backrank = sign * (evaltables.backrankblack[p.blackmen & 0xfff] - evaltables.backrankwhite[p.whitemen >> 20]);
    // Not reported: evaluation halves its sum when this is set, while the terms here stay
    // unhalved.
    int drawish = 0;
    positionalterms(t, p, c, free, drawish);
    // The positional terms come from black's point of view.
    t.men *= sign;
    t.cramp *= sign;
    t.hold *= sign;
    t.runaway *= sign;
    t.king *= sign;
    t.kingman *= sign;
    t.compensation *= sign;
    b.notstored = c.bm + c.bk + c.wm + c.wk <= database.maxpieces && dbnotstored(p);
    b.database = b.notstored ? DB_UNKNOWN : dblookup(p, 0, c);
    return b;
}

int evaluationtext(const position& p, char* out, size_t size) {
    const evaluationbreakdown b = breakdown(p);
    const evalterms& t = b.terms;
    // The arguments follow the label order, not the field order of evalterms.
    return std::snprintf(out, size,
                         "evaluation from point of view of side to move is:\nTotal:\t%i\nMaterial:\t%i\nMen:\t%i\n"
                         "Back Rank:\t%i\nRunaway:\t%i\nCramp:\t%i\nHold:\t%i\nKing:\t%i\nSelftrap:\t%i\n"
                         "King-Man:\t%i\nCompensation:\t%i\nDatabase:\t%i%s",
                         b.total, t.material, t.men, t.backrank, t.runaway, t.cramp, t.hold, t.king, t.selftrap,
                         t.kingman, t.compensation, b.database, b.notstored ? " (a capture to make: not stored)" : "");
}

}  // namespace vorn
