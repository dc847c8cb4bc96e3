// Placeholder static evaluation: material only, until the full evaluation lands.
#include "eval/evaluation.h"

namespace vorn {

void initevaluation() {}

int evaluation(const position& p, const piececount& c, int bound, int noprobe, int dblimit) {
    (void)bound;
    (void)noprobe;
    (void)dblimit;
    const int e = (c.bm - c.wm) * 183 + (c.bk - c.wk) * 238;
    const int s = p.color == BLACK ? e : -e;
    return 2 * (s / 4);
}

int dbwinvalue(const position& p, const piececount& c) {
    (void)p;
    (void)c;
    return 400;
}

}  // namespace vorn
