// The men section on its own, for callers outside the evaluation's own
// positional stage (which inlines it).
#include "eval/men.h"

namespace vorn {

[[gnu::flatten]] void menterms(evalterms& t, const position& p, const piececount& c, menstate& st) {
    mensection::menterms(t, p, c, st);
}

}  // namespace vorn
