// The positional stage on its own, for callers outside the evaluation
// (which inlines it).
#include "eval/positional.h"

namespace vorn {

[[gnu::flatten]] int positionalterms(evalterms& t, const position& p, const piececount& c, freekings& f, int& drawish) {
    return positionalsection::positionalterms(t, p, c, f, drawish);
}

}  // namespace vorn
