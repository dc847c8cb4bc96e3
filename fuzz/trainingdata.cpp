// Training records, as vorn train reads them from files of vorn selfplay or
// vorn label: whatever the bytes, the reader refuses them with a reason and
// adds nothing, or takes only whole records of real positions, which write
// back to the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "eval/learned/trainingdata.h"
#include "fuzz/kit/fuzzkit.h"

using namespace vorn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<learned::trainingrecord> records;
    std::string why;
    if (!learned::readtrainingbytes(bytes, "input", records, why)) {
        FUZZCHECK(!why.empty(), "refused bytes give no reason");
        return 0;
    }
    const bool labelled = size >= learned::LABELLEDHEADER && std::string(data, data + learned::LABELLEDHEADER) ==
                                                                  learned::LABELLEDMAGIC;
    std::vector<uint8_t> again;
    if (labelled) again.assign(learned::LABELLEDMAGIC, learned::LABELLEDMAGIC + learned::LABELLEDHEADER);
    for (const learned::trainingrecord& r : records) {
        FUZZCHECK(r.result >= -1 && r.result <= 1, "a result of %d", r.result);
        FUZZCHECK(r.p.color == BLACK || r.p.color == WHITE, "a colour of %d", r.p.color);
        if (labelled) {
            learned::appendlabelledrecord(again, r);
        } else {
            learned::appendrecord(again, r);
        }
    }
    FUZZCHECK(again == bytes, "%zu records do not write back to the same bytes", records.size());
    return 0;
}
