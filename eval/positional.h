// The positional stage of the evaluation: the men section, then either the
// kings or (without kings) the compensation, the side to move and the
// drawish rule. The sections are inlined here, and this stage into the
// evaluation: one function, with the sets they share worked out once.
#pragma once

#include "eval/kings.h"
#include "eval/men.h"
#include "eval/runaway.h"
#include "eval/terms.h"
#include "eval/weights.h"

namespace vorn::positionalsection {

inline int positionalterms(evalterms& t, const position& p, const piececount& c, freekings& f, int& drawish) {
    menstate st = {};
    st.n = c.bm + c.bk + c.wm + c.wk;
    st.nmen = c.bm + c.wm;
    if (st.nmen > 0) {
        mensection::menterms(t, p, c, st);
        runawaysection::runawayterms(t, p, st);
    }
    int sum = t.men + t.cramp + t.hold + t.runaway + st.race;
    if (c.bk + c.wk == 0) {
        runawaysection::compensationterm(t, p, c, st);
        sum += t.compensation;
    } else {
        kingsection::kingterms(t, p, c, f, st);
        sum += t.king + t.kingman;
    }
    // Having the move is a small cost with many pieces and a gain in the
    // ending.
    const int tempo = staged(st.n, evalweights.tempoopen, evalweights.tempoend, 16);
    // Even material and at most one man a side that is not running through
    // to crown: hard to win.
    if (st.n <= 10 && c.bm + c.bk == c.wm + c.wk && c.wm - st.runawayswhite <= 1 && c.bm - st.runawaysblack <= 1)
        drawish = 1;
    return p.color == BLACK ? tempo + sum : tempo - sum;
}

}  // namespace vorn::positionalsection
