// getmove's result as a word.
#include "game/claims.h"

#include "interface/vorn.h"

namespace vorn {

// Turns a getmove result into a word; VORN_UNKNOWN and values outside the three named results give
// null, which claimtext replaces for direct printing.
const char* claimname(int result) {
    switch (result) {
        case VORN_DRAW: return "draw";
        case VORN_WIN: return "win";
        case VORN_LOSS: return "loss";
        default: return nullptr;
    }
}

const char* claimtext(int result) {
    const char* name = claimname(result);
    return name != nullptr ? name : "none";
}

}  // namespace vorn
