// The byte code of the distance blocks. A slice's distances, one per
// position in index order, are stored as bytes:
//   0..63     two positions, of distances byte / 8 and byte % 8;
//   64..190   one position of distance byte - 64;
//   191 d     one position of distance d (the larger ones);
//   192..254  a run: the next DISTANCERUNS[byte - 192] positions have the
//             distance of the position before them (never the first code
//             of a block, which starts afresh);
//   255       no code: fills a block up; a scan that meets it has gone
//             wrong.
// Positions without a distance (draws, positions with a capture to make,
// indices that name no position) are never asked for, so the encoder gives
// them whatever makes the code shortest.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

constexpr uint8_t DISTANCEPAIRLIMIT = 8;  // both distances of a pair byte are below it
constexpr uint8_t DISTANCEFIRSTLITERAL = 64;
constexpr uint8_t DISTANCELITERALMAX = 190 - 64;  // the largest distance of a one-byte literal
constexpr uint8_t DISTANCEESCAPE = 191;
constexpr uint8_t DISTANCEFIRSTRUN = 192;
constexpr uint8_t DISTANCENOCODE = 255;
constexpr int DISTANCERUNCOUNT = 63;

inline constexpr std::array<uint32_t, DISTANCERUNCOUNT> DISTANCERUNS = [] {
    std::array<uint32_t, DISTANCERUNCOUNT> list{};
    int n = 0;
    for (uint32_t length = 2; length <= 33; ++length) list[n++] = length;
    for (uint32_t length : {36, 40, 44, 48, 56, 64, 72, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512,
                            640, 768, 1024, 1280, 1536, 2048, 2560, 3072, 4096, 6144, 8192, 16384}) {
        list[n++] = length;
    }
    return list;
}();

// The distance of the position `index` of a block whose code for the slice
// begins at byte `firstbyte` with position `firstindex`; -1 when the code
// runs off the block or breaks the rules above.
inline int decodedistance(const uint8_t* block, int firstbyte, uint32_t firstindex, uint32_t index,
                          int blocksize) {
    uint64_t at = firstindex;
    int previous = -1;
    for (int b = firstbyte; b < blocksize; ++b) {
        const uint8_t c = block[b];
        int value = c - DISTANCEFIRSTLITERAL;
        uint64_t count = 1;
        if (c < DISTANCEFIRSTLITERAL) {
            if (index == at) return c / DISTANCEPAIRLIMIT;
            value = c % DISTANCEPAIRLIMIT;
            count = 2;
        } else if (c == DISTANCEESCAPE) {
            if (++b >= blocksize) return -1;
            value = block[b];
        } else if (c == DISTANCENOCODE) {
            return -1;
        } else if (c >= DISTANCEFIRSTRUN) {
            if (previous < 0) return -1;
            value = previous;
            count = DISTANCERUNS[c - DISTANCEFIRSTRUN];
        }
        if (index < at + count) return value;
        at += count;
        previous = value;
    }
    return -1;
}

}  // namespace vorn
