// One slot of the book's hashtable: the position's lock and a data word with
// the book move's index in the generated list, its value, the side to move
// and the depth. The file holds the slots exactly in this form, as two
// little-endian 32-bit words.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vorn {

struct bookentry {
    uint32_t lock;  // 0 marks an empty slot
    uint32_t data;
};
static_assert(sizeof(bookentry) == 8);

// A position is looked for in this many slots from its key modulo the count.
constexpr int BOOKPROBES = 64;

// Values are signed 12-bit numbers, depths 9 bits, the move index 5 bits.
constexpr int BOOKVALUEMIN = -2048;
constexpr int BOOKVALUEMAX = 2047;
constexpr int BOOKDEPTHMAX = 511;
constexpr int BOOKINDEXMAX = 31;

// The book's side bit is 0 for black to move, 1 for white (the transposition
// table's convention is the other way round).
constexpr uint32_t bookside(int color) { return color == WHITE ? 1u : 0u; }

constexpr int bookmoveindex(uint32_t data) { return static_cast<int>(data & 31); }
constexpr int bookvalue(uint32_t data) { return static_cast<int32_t>(data << 15) >> 20; }  // bits 5..16, signed
constexpr uint32_t bookentryside(uint32_t data) { return (data >> 17) & 1; }
constexpr int bookdepth(uint32_t data) { return static_cast<int>((data >> 19) & 0x1ff); }

// The data word; value and depth are clamped to what the fields hold.
constexpr uint32_t bookdata(int moveindex, int value, int color, int depth) {
    if (value < BOOKVALUEMIN) value = BOOKVALUEMIN;
    if (value > BOOKVALUEMAX) value = BOOKVALUEMAX;
    if (depth < 0) depth = 0;
    if (depth > BOOKDEPTHMAX) depth = BOOKDEPTHMAX;
    return (static_cast<uint32_t>(moveindex) & 31) | ((static_cast<uint32_t>(value) & 0xfff) << 5) |
           (bookside(color) << 17) | (static_cast<uint32_t>(depth) << 19);
}

}  // namespace vorn
