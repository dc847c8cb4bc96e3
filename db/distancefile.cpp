// Reading the head and the directory of a distance file. The files are
// ours, but a file on disk can be cut short or damaged, so every number is
// checked before the lookup trusts it.
#include "db/distancefile.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "db/checksum.h"
#include "db/distance.h"
#include "db/indexfile.h"

namespace vorn {
namespace {

// A reader over the directory's bytes that fails once it runs out.
struct bytereader {
    const uint8_t* at;
    size_t left;
    // Once false it stays false, and word() then hands out 0, so a caller may read several words
    // in a row and test good once before using them.
    bool good = true;

    uint32_t word() {
        if (left < 4) {
            good = false;
            return 0;
        }
        const uint32_t v = getword32(at);
        at += 4;
        left -= 4;
        return v;
    }
};

// The slice number is tested first because slicekeyofnumber and the caller's seen table are given
// it next; the lookup later indexes its slice table with it too.
bool slicefits(const distanceslice& s, int n, uint32_t datablocks) {
    if (s.slicenumber < 0 || s.slicenumber >= SLICECOUNT) return false;
    const slicekey k = slicekeyofnumber(s.slicenumber);
    if (k.bm + k.bk + k.wm + k.wk != n || !iscanonical(k)) return false;
    // A slice with one distance has no code, so it may not carry block starts; 255 (NODISTANCE) is
    // allowed here.
    if (s.single >= 0) return s.single <= NODISTANCE && s.starts.empty();
    // The first start must be 0 so that the lookup's bisection finds a block for each index, the
    // smallest included.
    if (s.single != -1 || s.starts.empty() || s.starts[0] != 0 || s.startoffset >= DBBLOCKSIZE) return false;
    // Added in 64 bits: in 32 bits a startblock of 4294967295 with one start would wrap to 0 and
    // pass.
    if (uint64_t{s.startblock} + s.starts.size() > datablocks) return false;
    const uint32_t size = slicesize(k);
    // The starts must rise strictly for the bisection to work: with starts 0, 500 and 1200, index
    // 700 belongs to the second block.
    for (size_t i = 1; i < s.starts.size(); ++i) {
        if (s.starts[i] <= s.starts[i - 1] || s.starts[i] >= size) return false;
    }
    return true;
}

}  // namespace

uint32_t distanceblocksum(const uint8_t* block, size_t size) {
    const uint64_t h = fnv1a(block, size);
    // Folds the upper half of the hash into the lower, as the directory keeps one 32-bit word per
    // block.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

bool parsedistancehead(const uint8_t* head, size_t size, uint64_t filebytes, uint64_t& directoryoffset,
                       uint64_t& directorybytes, std::string& problem) {
    if (size < DISTANCEHEADSIZE || std::memcmp(head, DISTANCEMAGIC, sizeof DISTANCEMAGIC) != 0) {
        problem = "not a distance file";
        return false;
    }
    // The hash at byte 48 covers the 48 bytes before it, so no field is used until all of them are
    // known to be whole.
    if (getword64(head + 48) != fnv1a(head, 48)) {
        problem = "its head is damaged";
        return false;
    }
    if (getword32(head + 8) != DISTANCEVERSION) {
        problem = "a distance file of another version";
        return false;
    }
    const uint64_t datablocks = getword32(head + 20);
    directoryoffset = getword64(head + 24);
    directorybytes = getword64(head + 32);
    // The directory follows the head block and the data blocks: with 10 data blocks it begins at
    // 11 * DBBLOCKSIZE. The bound on its length keeps the sum below from wrapping around to
    // filebytes.
    if (directoryoffset != (DISTANCEFIRSTDATABLOCK + datablocks) * DBBLOCKSIZE || directorybytes > (uint64_t{1} << 40) ||
        directoryoffset + directorybytes != filebytes) {
        problem = "its length does not match its head (cut short?)";
        return false;
    }
    return true;
}

// Expects a head that parsedistancehead has accepted, since its size is not tested here. On
// failure out may be partly filled and must not be used.
bool parsedistancedirectory(const uint8_t* head, const uint8_t* directory, size_t size, int n,
                            distancedirectory& out, std::string& problem) {
    out = distancedirectory{};
    if (getword64(head + 40) != fnv1a(directory, size)) {
        problem = "its directory is damaged";
        return false;
    }
    if (static_cast<int>(getword32(head + 12)) != n) {
        problem = "it is not of " + std::to_string(n) + " pieces";
        return false;
    }
    const uint32_t count = getword32(head + 16);
    out.pieces = n;
    out.datablocks = getword32(head + 20);
    if (count > static_cast<uint32_t>(SLICECOUNT)) {
        problem = "its directory names too many slices";
        return false;
    }
    std::vector<bool> seen(SLICECOUNT, false);
    bytereader r{directory, size};
    for (uint32_t i = 0; i < count && r.good; ++i) {
        distanceslice s;
        // A slice's record is five words and then its starts; a single of -1 is stored as
        // 0xFFFFFFFF and comes back through the cast.
        s.slicenumber = static_cast<int32_t>(r.word());
        s.single = static_cast<int32_t>(r.word());
        s.startblock = r.word();
        s.startoffset = r.word();
        const uint32_t starts = r.word();
        // Tested before the resize, so a false count cannot ask for more memory than the directory
        // could fill: 10 bytes left allow 2 starts.
        if (!r.good || starts > r.left / 4) {
            r.good = false;
            break;
        }
        s.starts.resize(starts);
        for (uint32_t& start : s.starts) start = r.word();
        // slicefits must come first, as it proves the number a valid index into seen; a slice
        // named twice is refused.
        if (!slicefits(s, n, out.datablocks) || seen[static_cast<size_t>(s.slicenumber)]) {
            problem = "its directory describes a slice that does not fit";
            return false;
        }
        seen[static_cast<size_t>(s.slicenumber)] = true;
        out.slices.push_back(std::move(s));
    }
    // What remains must be exactly the block checksums, 12 bytes for 3 data blocks; surplus bytes
    // fail as well.
    if (!r.good || r.left != uint64_t{out.datablocks} * 4) {
        problem = "its directory is cut short";
        return false;
    }
    out.blocksums.resize(out.datablocks);
    for (uint32_t& sum : out.blocksums) sum = r.word();
    return true;
}

bool readdistancedirectory(const std::string& path, int n, distancedirectory& out, uint64_t& filebytes,
                           std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // opendistancefiles compares the reason with this very word to tell an absent file from an
        // unusable one, so both must change together.
        problem = "missing";
        return false;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which would turn into a huge unsigned length without the max.
    filebytes = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    uint8_t head[DISTANCEHEADSIZE];
    in.read(reinterpret_cast<char*>(head), DISTANCEHEADSIZE);
    uint64_t offset = 0, bytes = 0;
    if (in.gcount() != static_cast<std::streamsize>(DISTANCEHEADSIZE)) {
        problem = "not a distance file";
        return false;
    }
    if (!parsedistancehead(head, sizeof head, filebytes, offset, bytes, problem)) return false;
    // The head check has tied this length to the file's real size, which bounds the allocation.
    std::vector<uint8_t> directory(static_cast<size_t>(bytes));
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(directory.data()), static_cast<std::streamsize>(bytes));
    if (in.gcount() != static_cast<std::streamsize>(bytes)) {
        problem = "its directory cannot be read";
        return false;
    }
    return parsedistancedirectory(head, directory.data(), directory.size(), n, out, problem);
}

}  // namespace vorn
