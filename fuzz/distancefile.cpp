// Distance files: any bytes given as a file either fail the head and
// directory checks with a reason, or describe slices whose every block
// start can be decoded without reading outside the file's blocks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/distancecode.h"
#include "db/distancefile.h"
#include "db/indexfile.h"
#include "fuzz/kit/fuzzkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    if (size < 1) return -1;
    // The first byte names the size of the file's positions.
    const int n = 2 + data[0] % 6;
    ++data;
    --size;
    uint64_t offset = 0, bytes = 0;
    std::string problem;
    if (!parsedistancehead(data, size, size, offset, bytes, problem)) {
        if (problem.empty()) __builtin_trap();
        return 0;
    }
    if (offset > size || bytes > size - offset) __builtin_trap();
    distancedirectory d;
    if (!parsedistancedirectory(data, data + offset, static_cast<size_t>(bytes), n, d, problem)) {
        if (problem.empty()) __builtin_trap();
        return 0;
    }
    if (d.blocksums.size() != d.datablocks) __builtin_trap();
    for (const distanceslice& s : d.slices) {
        if (s.single >= 0) continue;
        for (size_t b = 0; b < s.starts.size(); ++b) {
            const uint64_t block = DISTANCEFIRSTDATABLOCK + s.startblock + b;
            if ((block + 1) * DBBLOCKSIZE > offset) __builtin_trap();
            const uint8_t* at = data + block * DBBLOCKSIZE;
            const uint32_t last = b + 1 < s.starts.size() ? s.starts[b + 1] - 1 : s.starts[b] + 5000;
            for (uint32_t index : {s.starts[b], (s.starts[b] + last) / 2, last}) {
                const int v = decodedistance(at, b == 0 ? static_cast<int>(s.startoffset) : 0, s.starts[b], index,
                                             DBBLOCKSIZE);
                if (v < -1 || v > 255) __builtin_trap();
            }
        }
    }
    return 0;
}
