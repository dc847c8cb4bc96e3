// The runaway and compensation sections on their own, for callers outside
// the evaluation's own positional stage (which inlines them).
#include "eval/runaway.h"

namespace vorn {

[[gnu::flatten]] void runawayterms(evalterms& t, const position& p, menstate& st) {
    runawaysection::runawayterms(t, p, st);
}

[[gnu::flatten]] void compensationterm(evalterms& t, const position& p, const piececount& c, const menstate& st) {
    runawaysection::compensationterm(t, p, c, st);
}

}  // namespace vorn
