// Database index files: whatever the text, the parser keeps only slices a
// lookup can follow (a value, or block starts that rise from 0 within the
// slice, a start offset within the block) and counts the blocks they need.
#include <algorithm>
#include <string>

#include "db/indexfile.h"
#include "fuzz/kit/fuzzkit.h"

namespace {

using namespace vorn;

slicetable table;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vorn::fuzz::inputtext(data, size);
    clearslices(table);
    indexnotes notes;
    // The smallest and the largest limit of a block-start list.
    const int32_t maxidx = size % 2 == 0 ? 100 : 44000;
    const int32_t result = parseindextext(text, 11, 4, maxidx, table, notes);
    FUZZCHECK(result >= INDEXFORMATERROR, "result %d", result);
    FUZZCHECK(table.slices.size() == static_cast<size_t>(SLICECOUNT), "the table has %zu slices", table.slices.size());
    FUZZCHECK(static_cast<int>(notes.lines.size()) <= MAXINDEXNOTES, "%zu notes", notes.lines.size());
    int64_t blocks = 0;
    for (int n = 0; n < SLICECOUNT; ++n) {
        const dbslice& s = table.slices[n];
        if (s.inuse == 0) continue;
        const slicekey k = slicekeyofnumber(n);
        FUZZCHECK(k.bm + k.bk + k.wm + k.wk <= 8, "slice %d of more than eight pieces", n);
        FUZZCHECK(s.filenumber == 4, "slice %d has file %d", n, s.filenumber);
        if (s.singlevalue != 0) {
            FUZZCHECK(s.singlevalue >= 1 && s.singlevalue <= 3 && s.nblockstarts == 0, "slice %d: value %d, %d starts",
                      n, s.singlevalue, s.nblockstarts);
            continue;
        }
        FUZZCHECK(s.nblockstarts >= 1 && s.nblockstarts <= linelimit(k, maxidx) - 1, "slice %d: %d block starts", n,
                  s.nblockstarts);
        FUZZCHECK(s.firststart + static_cast<uint64_t>(s.nblockstarts) <= table.blockstarts.size(),
                  "slice %d: starts beyond the pool", n);
        FUZZCHECK(s.startoffset >= 0 && s.startoffset < DBBLOCKSIZE, "slice %d: offset %d", n, s.startoffset);
        FUZZCHECK(s.startblock >= 0 && s.filebase == 11, "slice %d: block %d, base %lld", n, s.startblock,
                  static_cast<long long>(s.filebase));
        const uint32_t* starts = blockstartsof(table, s);
        FUZZCHECK(starts[0] == 0, "slice %d: first start %u", n, starts[0]);
        for (int j = 1; j < s.nblockstarts; ++j) {
            FUZZCHECK(starts[j] > starts[j - 1] && starts[j] < slicesize(k), "slice %d: start %d is %u", n, j,
                      starts[j]);
        }
        blocks = std::max(blocks, s.startblock + int64_t{s.nblockstarts});
    }
    // A later line may replace a slice, so the count covers at least the
    // slices kept.
    FUZZCHECK(notes.blocks >= blocks, "%lld blocks counted, the slices need %lld", static_cast<long long>(notes.blocks),
              static_cast<long long>(blocks));
    if (result >= 0 && !notes.stoppedatbody) {
        FUZZCHECK(result == notes.blocks, "result %d, %lld blocks", result, static_cast<long long>(notes.blocks));
    }
    return 0;
}
