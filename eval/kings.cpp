// The king section on its own, for callers outside the evaluation's own
// positional stage (which inlines it).
#include "eval/kings.h"

namespace vorn {

[[gnu::flatten]] void kingterms(evalterms& t, const position& p, const piececount& c, freekings& f,
                                const menstate& st) {
    kingsection::kingterms(t, p, c, f, st);
}

}  // namespace vorn
