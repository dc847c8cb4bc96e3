// Writing a distance file: the head block, the data blocks with every
// slice's code, then the directory.
#include "db/generate/distancewriter.h"
#include "db/generate/wholefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/captures.h"
#include "db/checksum.h"
#include "db/distancecode.h"
#include "db/distancefile.h"
#include "db/generate/distancepass.h"
#include "db/generate/parallel.h"
#include "db/indexfile.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

// The value a free position takes: the one before it, else the first
// distance of the slice, else 0.
std::vector<uint8_t> filled(const std::vector<uint8_t>& distances) {
    // With x for a free position, x 5 x 7 x becomes 5 5 5 7 7, and a slice with only free
    // positions becomes all 0. Repeating a neighbour gives longer runs to code.
    std::vector<uint8_t> out(distances);
    const auto first = std::find_if(out.begin(), out.end(), [](uint8_t d) { return d != NODISTANCE; });
    int previous = first == out.end() ? 0 : *first;
    for (uint8_t& d : out) {
        if (d == NODISTANCE) {
            d = static_cast<uint8_t>(previous);
        } else {
            previous = d;
        }
    }
    return out;
}

// Appends codes to data, which holds the blocks of the whole file, so a block ends at each
// multiple of DBBLOCKSIZE. Each code asks room first. previous is the last distance the slice has
// coded in this block, or -1, which equals no distance.
struct codewriter {
    std::vector<uint8_t>& data;
    std::vector<uint32_t>& starts;
    size_t block;  // the block the code has reached
    int previous = -1;

    // Room for a code of `size` bytes in the current block; a new block of
    // the slice records its first index and starts without a previous.
    void room(size_t size, uint32_t index) {
        // A block that is exactly full gives used == 0 and needs no padding. Only a two-byte code
        // at a block's last byte does, since a code must not span two blocks.
        const size_t used = data.size() % DBBLOCKSIZE;
        if (used != 0 && used + size > static_cast<size_t>(DBBLOCKSIZE)) {
            data.insert(data.end(), DBBLOCKSIZE - used, DISTANCENOCODE);
        }
        // Also true when the code before filled its block exactly. With previous cleared, a block
        // opens with a written distance, not a run, and can be decoded without the block before
        // it. If the slice's very first code has to move on, starts holds 0 twice.
        if (data.size() / DBBLOCKSIZE > block) {
            block = data.size() / DBBLOCKSIZE;
            starts.push_back(index);
            previous = -1;
        }
    }
    void literal(int value, uint32_t index) {
        const bool escaped = value > DISTANCELITERALMAX;
        room(escaped ? 2 : 1, index);
        if (escaped) data.push_back(DISTANCEESCAPE);
        data.push_back(static_cast<uint8_t>(escaped ? value : DISTANCEFIRSTLITERAL + value));
        previous = value;
    }
    void pair(int first, int second, uint32_t index) {
        room(1, index);
        // Needs both distances below DISTANCEPAIRLIMIT, as encodedistances checks: a larger second
        // would give the byte of another pair.
        data.push_back(static_cast<uint8_t>(first * DISTANCEPAIRLIMIT + second));
        previous = second;
    }
};

}  // namespace

// Works from the front: at each index it takes a run of the previous distance if one is long
// enough, else a pair, else a literal. An empty slice adds no code and leaves starts with the
// single index 0.
void encodedistances(const std::vector<uint8_t>& distances, std::vector<uint8_t>& data,
                     std::vector<uint32_t>& starts) {
    const std::vector<uint8_t> values = filled(distances);
    starts.assign(1, 0);
    codewriter out{data, starts, data.size() / DBBLOCKSIZE};
    const uint32_t size = static_cast<uint32_t>(values.size());
    uint32_t i = 0;
    while (i < size) {
        const int v = values[i];
        uint32_t run = 0;
        if (out.previous == v) {
            while (i + run < size && values[i + run] == v && run < DISTANCERUNS.back()) ++run;
        }
        if (run >= DISTANCERUNS[0]) {
            // The longest listed length that fits; the next rounds code what is left of the run.
            // The search ends at 0 at the latest, as run is at least DISTANCERUNS[0].
            int code = DISTANCERUNCOUNT - 1;
            while (DISTANCERUNS[static_cast<size_t>(code)] > run) --code;
            out.room(1, i);
            // room may have opened a new block and cleared previous. Then there is nothing to
            // repeat, so the distance is written out below and a later round can take the run.
            if (out.previous == v) {
                out.data.push_back(static_cast<uint8_t>(DISTANCEFIRSTRUN + code));
                i += DISTANCERUNS[static_cast<size_t>(code)];
                continue;
            }
        }
        // Two small distances share a byte, unless the second starts a run.
        const bool paired = i + 1 < size && v < DISTANCEPAIRLIMIT && values[i + 1] < DISTANCEPAIRLIMIT &&
                            !(i + 2 < size && values[i + 1] == v && values[i + 2] == v);
        // With v v v ahead, v goes out as a literal, so that a run can begin one position sooner
        // than after a pair.
        if (paired) {
            out.pair(v, values[i + 1], i);
            i += 2;
            continue;
        }
        out.literal(v, i);
        ++i;
    }
}

namespace {

struct codedslice {
    distanceslice entry;
    uint64_t positions = 0;
    int longest = 0;
};

// The distances of a slice with the free positions marked.
std::vector<uint8_t> slicedistances(const distancestore& store, const slicekey& k, int threads, codedslice& c) {
    const uint8_t* stored = store.slices[slicenumber(k)];
    const uint32_t size = slicesize(k);
    std::vector<uint8_t> d(stored, stored + size);
    // Each worker has its own counter and longest distance, added up once parallelchunks has
    // returned. Each element of d lies in one chunk, so a single thread writes it.
    std::vector<uint64_t> counted(static_cast<size_t>(std::max(threads, 1)), 0);
    std::vector<int> longest(counted.size(), 0);
    parallelchunks(threads, size, 65536, [&](uint64_t begin, uint64_t end, int worker) {
        for (uint64_t i = begin; i < end; ++i) {
            if (d[i] == NODISTANCE) continue;
            position p;
            if (!positionfromindex(k, static_cast<uint32_t>(i), p) || hascapture(p)) {
                d[i] = NODISTANCE;
                continue;
            }
            ++counted[static_cast<size_t>(worker)];
            longest[static_cast<size_t>(worker)] = std::max<int>(longest[static_cast<size_t>(worker)], d[i]);
        }
    });
    for (size_t w = 0; w < counted.size(); ++w) {
        c.positions += counted[w];
        c.longest = std::max(c.longest, longest[w]);
    }
    return d;
}

// NODISTANCE means nothing seen yet, and so is also the answer when every position is free. Free,
// 4, 4 gives 4; 4, 5 gives -1, which tells writedistancefile to write a code.
int singledistance(const std::vector<uint8_t>& d) {
    int single = NODISTANCE;
    for (uint8_t v : d) {
        if (v == NODISTANCE) continue;
        if (single != NODISTANCE && single != v) return -1;
        single = v;
    }
    return single;
}

void appendword(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t w[4];
    putword32(w, value);
    out.insert(out.end(), w, w + 4);
}

// Each slice takes five words and then its block starts, whose number is the fifth word; the block
// checksums follow the last slice. data must already be padded to whole blocks, as each checksum
// reads DBBLOCKSIZE bytes.
std::vector<uint8_t> directorybytes(const std::vector<codedslice>& slices, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    for (const codedslice& c : slices) {
        appendword(out, static_cast<uint32_t>(c.entry.slicenumber));
        appendword(out, static_cast<uint32_t>(c.entry.single));
        appendword(out, c.entry.startblock);
        appendword(out, c.entry.startoffset);
        appendword(out, static_cast<uint32_t>(c.entry.starts.size()));
        for (uint32_t s : c.entry.starts) appendword(out, s);
    }
    for (size_t b = 0; b < data.size(); b += DBBLOCKSIZE) appendword(out, distanceblocksum(data.data() + b, DBBLOCKSIZE));
    return out;
}

}  // namespace

bool writedistancefile(distancestore& store, int n, int perside, const std::string& folder, int threads,
                       distancefigures& figures, std::string& problem) {
    figures = distancefigures{};
    std::vector<codedslice> slices;
    std::vector<uint8_t> data;
    for (const material& m : materialsofsize(n, perside)) {
        // True when the material is not in the store. It is then read here and dropped after its
        // slices, while materials the store already held stay in it.
        const bool loaded = finddistances(store, m) == nullptr;
        if (loaded && !loaddistances(store, m, folder, problem)) return false;
        for (const slicekey& k : storedslices(m)) {
            codedslice c;
            c.entry.slicenumber = slicenumber(k);
            const std::vector<uint8_t> d = slicedistances(store, k, threads, c);
            c.entry.single = singledistance(d);
            if (c.entry.single < 0) {
                // Taken before coding, while data still ends where this slice's code begins.
                c.entry.startblock = static_cast<uint32_t>(data.size() / DBBLOCKSIZE);
                c.entry.startoffset = static_cast<uint32_t>(data.size() % DBBLOCKSIZE);
                encodedistances(d, data, c.entry.starts);
            } else {
                ++figures.singles;
            }
            figures.positions += c.positions;
            figures.longest = std::max(figures.longest, c.longest);
            slices.push_back(std::move(c));
        }
        if (loaded) dropdistances(store, m);
    }
    // Fills up the last block; a length that is already a multiple stays as it is. This has to
    // come before the directory's checksums and the block count.
    data.resize((data.size() + DBBLOCKSIZE - 1) / DBBLOCKSIZE * DBBLOCKSIZE, DISTANCENOCODE);
    const std::vector<uint8_t> directory = directorybytes(slices, data);
    std::vector<uint8_t> head(DBBLOCKSIZE, 0);
    const uint32_t blocks = static_cast<uint32_t>(data.size() / DBBLOCKSIZE);
    std::memcpy(head.data(), DISTANCEMAGIC, sizeof DISTANCEMAGIC);
    putword32(head.data() + 8, DISTANCEVERSION);
    putword32(head.data() + 12, static_cast<uint32_t>(n));
    putword32(head.data() + 16, static_cast<uint32_t>(slices.size()));
    putword32(head.data() + 20, blocks);
    putword64(head.data() + 24, (DISTANCEFIRSTDATABLOCK + blocks) * uint64_t{DBBLOCKSIZE});
    putword64(head.data() + 32, directory.size());
    putword64(head.data() + 40, fnv1a(directory.data(), directory.size()));
    // Covers the 48 bytes before it, so it has to be written after all the other fields.
    putword64(head.data() + 48, fnv1a(head.data(), 48));
    figures.slices = slices.size();
    figures.blocks = blocks;
    figures.bytes = head.size() + data.size() + directory.size();
    return writewholefile(distancefilepath(folder, n), {head, data, directory}, problem);
}

}  // namespace vorn::dbgen
