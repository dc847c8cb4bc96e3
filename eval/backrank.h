// The source values of the back-rank tables: how well a side's men on its
// own first rows guard against the enemy crowning, as black sees it.
#pragma once

#include <cstdint>

namespace vorn {

// The back-rank value of the black men on squares 1-12 (bit j of index is
// bit j of blackmen). Within -128..76.
int backranksource(uint32_t index);

}  // namespace vorn
