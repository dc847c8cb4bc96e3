// The byte code of the database blocks. A slice's values for the side to
// move, one digit per position in index order (0 win, 1 loss, 2 draw), are
// stored as bytes:
//   0..80     the next four positions, x1 + 3 x2 + 9 x3 + 27 x4 (x1 the first);
//   81..254   a run: with n = byte - 81, the next RUNLENGTHS[n % 58]
//             positions all have the digit n / 58;
//   255       no code: a block holding it is damaged.
#pragma once

#include <array>
#include <cstdint>

#include "db/lookup.h"

namespace vorn {

inline constexpr std::array<int32_t, 58> RUNLENGTHS = {
    5,   6,   7,   8,   9,   10,  11,  12,  13,  14,   15,   16,   17,   18,   19,   20,   21,   22,   23,   24,
    25,  26,  27,  28,  29,  30,  31,  32,  36,  40,   44,   48,   52,   56,   60,   70,   80,   90,   100,  150,
    200, 250, 300, 400, 500, 650, 800, 1000, 1200, 1400, 1600, 2000, 2400, 3200, 4000, 5000, 7500, 10000};

constexpr int32_t FOURBYTEMAX = 80;
constexpr int32_t RUNBYTEMAX = 254;
constexpr uint8_t NOCODE = 255;

// Positions a byte covers (0 for the byte that is no code).
inline constexpr auto BYTELENGTH = [] {
    std::array<int32_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = b <= FOURBYTEMAX ? 4 : b <= RUNBYTEMAX ? RUNLENGTHS[(b - 81) % 58] : 0;
    return t;
}();

// The digit of a run byte.
constexpr int rundigit(int byte) { return (byte - 81) / 58; }

// Where a slice's data lies in one block: the index of the first position
// the block encodes and its first byte (the slice's start offset in its first
// block, else 0); nextstart is the first index of the next block of the slice
// (the block is then full to its last byte), or -1 when the block is the
// slice's last.
struct blockspan {
    uint32_t firstindex;
    int32_t firstbyte;
    int64_t nextstart;
};

// The value code (DB_WIN, DB_LOSS or DB_DRAW) of the position with the given
// index, decoded from the block's DBBLOCKSIZE bytes, scanning from whichever
// end of the block is nearer to the index. DB_UNKNOWN when the scan meets
// the byte that is no code or runs off the block.
int decodeblockvalue(const uint8_t* block, const blockspan& span, uint32_t index);

}  // namespace vorn
