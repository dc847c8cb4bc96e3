// The generator's distance files of the materials (materials/BMBKWMWK.dst),
// which a later run, a distance job of the plan or the assembling of a size
// reads back: any bytes are either refused or give exactly the distances
// they hold, and a file written as the generator writes it reads back.
#include <cstring>
#include <vector>

#include "db/checksum.h"
#include "db/generate/distancestore.h"
#include "fuzz/kit/fuzzkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn::dbgen;
    // The first byte picks one of the small materials, the rest is the file.
    if (size < 1) return -1;
    static const material MATERIALS[] = {{0, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 2, 0, 1}};
    const material m = MATERIALS[data[0] % 4];
    distancestore store;
    materialdistances& d = adddistances(store, m);
    if (readdistancebytes(data + 1, size - 1, d)) {
        FUZZCHECK(size - 1 == 32 + d.bytes.size(), "a file of %zu bytes was read", size - 1);
        FUZZCHECK(std::memcmp(d.bytes.data(), data + 33, d.bytes.size()) == 0, "other distances than the file's");
    }
    // The file the generator writes of these bytes (the input's, cut or
    // padded to the material's size) reads back as written.
    std::vector<uint8_t> file(32 + d.bytes.size(), 0);
    std::memcpy(file.data(), "VORNDST1", 8);
    std::memcpy(file.data() + 8, materialname(m).data(), 4);
    vorn::putword64(file.data() + 16, d.bytes.size());
    for (size_t i = 0; i < d.bytes.size(); ++i) file[32 + i] = i + 1 < size ? data[1 + i] : 0;
    vorn::putword64(file.data() + 24, vorn::fnv1a(file.data() + 32, d.bytes.size()));
    distancestore again;
    materialdistances& e = adddistances(again, m);
    FUZZCHECK(readdistancebytes(file.data(), file.size(), e), "a well-formed distance file was refused");
    FUZZCHECK(std::memcmp(e.bytes.data(), file.data() + 32, e.bytes.size()) == 0, "a well-formed file read wrong");
    return 0;
}
