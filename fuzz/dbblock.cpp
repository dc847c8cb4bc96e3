// Database blocks: decoding a value from any bytes gives a value code or
// DB_UNKNOWN, never a read outside the block; on a block whose bytes cover
// exactly the positions up to the next block's first, the scan from either
// end agrees with decoding every position from the front.
#include <cstring>
#include <vector>

#include "db/blockcode.h"
#include "db/indexfile.h"
#include "fuzz/kit/fuzzkit.h"

namespace {

using namespace vorn;

// Every digit from the first byte on, as far as the bytes are codes.
std::vector<int> alldigits(const uint8_t* block, int firstbyte) {
    std::vector<int> digits;
    for (int i = firstbyte; i < DBBLOCKSIZE; ++i) {
        const int b = block[i];
        if (b == NOCODE) break;
        if (b <= FOURBYTEMAX) {
            for (int k = 0, v = b; k < 4; ++k, v /= 3) digits.push_back(v % 3);
        } else {
            digits.insert(digits.end(), static_cast<size_t>(BYTELENGTH[b]), rundigit(b));
        }
    }
    return digits;
}

uint32_t readnumber(const uint8_t* data) {
    uint32_t n = 0;
    std::memcpy(&n, data, sizeof n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Eight bytes of header (the index asked for and the first byte), then
    // the block, padded with bytes that are no code.
    if (size < 8) return -1;
    const uint32_t offset = readnumber(data);
    const int firstbyte = static_cast<int>(readnumber(data + 4) % 1100);  // a few beyond the block too
    uint8_t block[DBBLOCKSIZE];
    std::memset(block, NOCODE, sizeof block);
    std::memcpy(block, data + 8, std::min<size_t>(size - 8, DBBLOCKSIZE));

    const uint32_t firstindex = 1000;
    const std::vector<int> digits = alldigits(block, std::min(firstbyte, DBBLOCKSIZE));
    const uint32_t index = firstindex + offset % (static_cast<uint32_t>(digits.size()) + 50);

    // As the last block of a slice: only the forward scan.
    const int last = decodeblockvalue(block, blockspan{firstindex, firstbyte, -1}, index);
    FUZZCHECK(last >= DB_UNKNOWN && last <= DB_DRAW, "value %d", last);
    if (firstbyte >= DBBLOCKSIZE) FUZZCHECK(last == DB_UNKNOWN, "a value from a first byte beyond the block");
    if (index - firstindex < digits.size() && firstbyte < DBBLOCKSIZE) {
        FUZZCHECK(last == digits[index - firstindex] + 1, "forward %d, expected %d", last, digits[index - firstindex] + 1);
    }

    // As a full block followed by the next: both scans.
    const bool full = firstbyte < DBBLOCKSIZE && block[DBBLOCKSIZE - 1] != NOCODE &&
                      std::memchr(block + firstbyte, NOCODE, DBBLOCKSIZE - firstbyte) == nullptr;
    const int64_t next = firstindex + static_cast<int64_t>(digits.size());
    const int value = decodeblockvalue(block, blockspan{firstindex, firstbyte, next}, index);
    FUZZCHECK(value >= DB_UNKNOWN && value <= DB_DRAW, "value %d", value);
    if (full && index < next) {
        FUZZCHECK(value == digits[index - firstindex] + 1, "index %u: %d, expected %d", index, value,
                  digits[index - firstindex] + 1);
    }
    // A next start that does not match the bytes may give a wrong digit, but
    // never a read outside the block.
    const int skewed = decodeblockvalue(block, blockspan{firstindex, firstbyte, next - 3}, index);
    FUZZCHECK(skewed >= DB_UNKNOWN && skewed <= DB_DRAW, "value %d", skewed);
    return 0;
}
