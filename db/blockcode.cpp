// Decoding one value from a database block.
#include "db/blockcode.h"

#include "db/indexfile.h"

namespace vorn {
namespace {

int digitvalue(int byte, int64_t first, uint32_t index) {
    if (byte > FOURBYTEMAX) return rundigit(byte) + 1;
    constexpr int POWERS[4] = {1, 3, 9, 27};
    const int64_t k = index - first;
    if (k < 0 || k > 3) return DB_UNKNOWN;
    return byte / POWERS[k] % 3 + 1;
}

}  // namespace

int decodeblockvalue(const uint8_t* block, const blockspan& span, uint32_t index) {
    if (index < span.firstindex || span.firstbyte < 0 || span.firstbyte >= DBBLOCKSIZE) return DB_UNKNOWN;
    const int64_t target = index;
    if (span.nextstart >= 0 && target < span.nextstart && span.nextstart - target < target - span.firstindex) {
        // Backwards from the last byte, which belongs to the slice since the
        // slice goes on in the next block.
        int64_t d = span.nextstart;
        for (int i = DBBLOCKSIZE - 1; i >= span.firstbyte; --i) {
            const int32_t length = BYTELENGTH[block[i]];
            if (length == 0) return DB_UNKNOWN;
            d -= length;
            if (d <= target) return digitvalue(block[i], d, index);
        }
        return DB_UNKNOWN;
    }
    int64_t d = span.firstindex;
    for (int i = span.firstbyte; i < DBBLOCKSIZE; ++i) {
        const int32_t length = BYTELENGTH[block[i]];
        if (length == 0) return DB_UNKNOWN;
        if (target < d + length) return digitvalue(block[i], d, index);
        d += length;
    }
    return DB_UNKNOWN;
}

}  // namespace vorn
