// TEMPORARY: the total and the database code only, until the evaluation
// exposes its terms; then this file gives way to the evaluation's own
// breakdown.
#include "interface/evaltext.h"

#include <cstdio>

#include "db/lookup.h"
#include "eval/evaluation.h"

namespace vorn {

bool staticevaluationtext(const position& p, char* out, size_t size) {
    const piececount counts = countpieces(p);
    const int total = evaluation(p, counts, 0, 0, 0);
    const int code = dblookup(p, 0, counts);
    std::snprintf(out, size, "evaluation from point of view of side to move is:\nTotal:\t%i\nDatabase:\t%i", total,
                  code);
    return true;
}

}  // namespace vorn
