// The book file: whatever bytes engines/book.bin holds, the loader either
// refuses it (no book) or takes exactly the slots the file holds after the
// count's text; a lookup in any accepted table stays within the table,
// names a move of the position or finds nothing, and keeps the status text
// within its 1024 bytes.
#include <cstdint>
#include <vector>

#include "book/booklookup.h"
#include "book/booktable.h"
#include "fuzz/kit/fuzzkit.h"
#include "fuzz/kit/probes.h"
#include "search/searchinfo.h"

using namespace vorn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    std::vector<bookentry> entries;
    std::string problem;
    if (!parsebook(bytes, entries, problem)) {
        FUZZCHECK(entries.empty(), "a refused book left %zu slots", entries.size());
        FUZZCHECK(!problem.empty(), "a refused book gives no reason");
        return 0;
    }
    FUZZCHECK(!entries.empty(), "an accepted book has no slots");
    FUZZCHECK(entries.size() * sizeof(bookentry) <= size, "%zu slots from a file of %zu bytes", entries.size(), size);

    resetbook();
    book.entries = entries;
    book.count = static_cast<uint32_t>(entries.size());
    book.fixedseed = true;
    book.seed = static_cast<uint32_t>(size);
    for (const position& p : fuzz::PROBED) {
        for (int mode = 0; mode <= 4; ++mode) {
            int value = 7777, depth = 7777, index = 7777;
            vorn::fuzz::guardedtext<STATUSTEXTSIZE> status;
            const bool found = booklookup(p, mode, value, depth, index, status.data(), nullptr);
            FUZZCHECK(status.guardintact(), "the status text runs past %d bytes", STATUSTEXTSIZE);
            if (!found) {
                FUZZCHECK(value == 7777 && depth == 7777 && index == 7777, "a position not found changed the outputs");
                FUZZCHECK(status.untouched(), "a position not found changed the status text");
                continue;
            }
            FUZZCHECK(status.terminated(), "the status text has no terminator");
            FUZZCHECK(index >= 0 && index <= 31, "book move index %d", index);
            FUZZCHECK(value >= -2048 && value <= 2048, "book value %d", value);
            FUZZCHECK(depth >= 0 && depth <= 512, "book depth %d", depth);
        }
    }
    resetbook();
    return 0;
}
