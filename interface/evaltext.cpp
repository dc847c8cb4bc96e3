// The "staticevaluation" reply: the evaluation's own term breakdown.
#include "interface/evaltext.h"

#include "eval/evaluation.h"

namespace vorn {

bool staticevaluationtext(const position& p, char* out, size_t size) {
    if (out == nullptr || size == 0) return false;
    // The host may ask before the first getmove has initialised the engine.
    initevaluation();
    return evaluationtext(p, out, size) >= 0;
}

}  // namespace vorn
