// King mobility on its own, for callers outside the king section (which
// inlines it).
#include "eval/mobility.h"

namespace vorn {

[[gnu::flatten]] int mobilityterm(const position& p, uint32_t freeblack, uint32_t freewhite) {
    return mobilitysection::mobilityterm(p, freeblack, freewhite);
}

}  // namespace vorn
