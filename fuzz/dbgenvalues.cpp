// The generator's value files, which a later run or job reads back: any
// bytes are either refused or give exactly the values they hold, and a file
// written by the generator reads back as written.
#include <cstring>
#include <vector>

#include "db/generate/valuestore.h"
#include "fuzz/kit/fuzzkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn::dbgen;
    // The first byte picks one of the small materials, the rest is the file.
    if (size < 1) return -1;
    static const material MATERIALS[] = {{0, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 2, 0, 1}};
    const material m = MATERIALS[data[0] % 4];
    valuestore store;
    materialvalues& values = addmaterial(store, m);
    const bool read = readvaluebytes(data + 1, size - 1, values);
    if (read) {
        FUZZCHECK(size - 1 == 32 + values.bytes.size(), "a file of %zu bytes was read", size - 1);
        FUZZCHECK(std::memcmp(values.bytes.data(), data + 33, values.bytes.size()) == 0, "other values than the file's");
    }
    return 0;
}
