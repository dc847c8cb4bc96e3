// The learned evaluation's weights file: whatever bytes engines/learned.bin
// holds, the reader either refuses it with a reason (the hand-tuned
// evaluation stays) or takes a full table, whose values are even and within
// the learned evaluation's bound, and which writes back to a file that reads
// as the same table.
#include <cstdint>
#include <string>
#include <vector>

#include "eval/learned/learnedeval.h"
#include "eval/learned/weightsfile.h"
#include "fuzz/kit/fuzzkit.h"
#include "fuzz/kit/probes.h"

using namespace vorn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    learned::weighttable table;
    std::string why;
    if (!learned::readweights(data, size, table, why)) {
        FUZZCHECK(table.empty(), "a refused file left %zu weights", table.size());
        FUZZCHECK(!why.empty(), "a refused file gives no reason");
        return 0;
    }
    FUZZCHECK(table.size() == learned::WEIGHTCOUNT, "an accepted file gave %zu weights", table.size());
    for (const position& p : fuzz::PROBED) {
        const int v = learnedvalue(table.data(), p, countpieces(p));
        FUZZCHECK(v % 2 == 0, "an odd value %d", v);
        FUZZCHECK(v >= -LEARNEDLIMIT && v <= LEARNEDLIMIT, "a value %d beyond the bound", v);
    }
    const std::vector<uint8_t> again = learned::weightsbytes(table);
    learned::weighttable reread;
    FUZZCHECK(learned::readweights(again.data(), again.size(), reread, why), "a written table is refused: %s",
              why.c_str());
    for (size_t i = 0; i < table.size(); ++i) {
        FUZZCHECK(table[i].opening == reread[i].opening && table[i].ending == reread[i].ending,
                  "weight %zu changed on the way back", i);
    }
    installlearnedweights(std::move(table));
    FUZZCHECK(chooseevaluation(1) == 1, "an accepted table is not chosen");
    resetevaluationchoice();
    return 0;
}
