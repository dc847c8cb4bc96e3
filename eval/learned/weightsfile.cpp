// Reading and writing the learned evaluation's weights file.
#include "eval/learned/weightsfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace vorn::learned {
namespace {

// Stores the weight table sparsely: a header, one entry for each weight pair that is not zero, and
// a checksum over everything before it. Reading picks one of two accepted layouts by the version,
// checks header, size and checksum, and only then fills a full table from the entries. Writing
// builds the same bytes in memory and puts them in place through a temporary file. Readers hand
// back an empty table and a reason when they fail.
uint32_t readu32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

int16_t readi16(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | static_cast<uint16_t>(at[1]) << 8));
}

void putu32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void puti16(std::vector<uint8_t>& out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

// A layout a file may hold: its version and its number of weights.
struct layout {
    uint32_t version, count;
};
constexpr layout THISLAYOUT{WEIGHTSVERSION, WEIGHTCOUNT};
// Accepted when reading only; weightsbytes always writes WEIGHTSVERSION.
constexpr layout WINDOWSLAYOUT{WINDOWSVERSION, WINDOWCOUNT};

bool checkheader(const uint8_t* data, size_t size, const layout& wanted, uint32_t& entries, std::string& why) {
    // Must come first: the reads at fixed offsets below, and the trailer's position, depend on
    // this minimum size.
    if (size < WEIGHTSHEADER + WEIGHTSTRAILER) {
        why = "short (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (std::memcmp(data, WEIGHTSMAGIC, sizeof WEIGHTSMAGIC) != 0) {
        why = "not a weights file";
        return false;
    }
    if (readu32(data + 8) != wanted.version || readu32(data + 12) != wanted.count) {
        why = "of another version or layout";
        return false;
    }
    entries = readu32(data + 16);
    // Entries have distinct indices, so there can be no more of them than weights. The size must
    // match exactly, so trailing bytes are refused too; size_t keeps the product from wrapping at
    // 32 bits.
    if (entries > wanted.count || size != WEIGHTSHEADER + size_t{entries} * WEIGHTSENTRY + WEIGHTSTRAILER) {
        why = "short or damaged: its size does not match its entries";
        return false;
    }
    if (weightschecksum(data, size - WEIGHTSTRAILER) != readu32(data + size - WEIGHTSTRAILER)) {
        why = "damaged: the checksum does not match";
        return false;
    }
    return true;
}

bool readentries(const uint8_t* data, uint32_t entries, uint32_t count, weighttable& table, std::string& why) {
    // Sized for the full layout even when count is smaller, so the weights a file does not mention
    // are zero. count must not exceed WEIGHTCOUNT, or the index check would let writes past the
    // end.
    table.assign(WEIGHTCOUNT, weightpair{0, 0});
    // Signed and wider than the index, so that index 0 is accepted as the first entry.
    int64_t last = -1;
    for (uint32_t e = 0; e < entries; ++e) {
        const uint8_t* at = data + WEIGHTSHEADER + size_t{e} * WEIGHTSENTRY;
        const uint32_t index = readu32(at);
        // Indices must strictly rise, which also rules out duplicates: 0, 5, 5 fails at entry 2.
        if (index >= count || static_cast<int64_t>(index) <= last) {
            why = "damaged: entry " + std::to_string(e) + " is out of order";
            table.clear();
            return false;
        }
        last = index;
        table[index] = weightpair{readi16(at + 4), readi16(at + 6)};
    }
    return true;
}

}  // namespace

// FNV-1a: each byte is mixed in before the multiplication, which wraps modulo 2^32 by design, so
// the order of bytes matters.
uint32_t weightschecksum(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

bool readweights(const uint8_t* data, size_t size, weighttable& table, std::string& why) {
    table.clear();
    // The version chooses the layout the rest is checked against.
    const bool windows = size >= WEIGHTSHEADER && readu32(data + 8) == WINDOWSVERSION;
    const layout& wanted = windows ? WINDOWSLAYOUT : THISLAYOUT;
    uint32_t entries = 0;
    if (!checkheader(data, size, wanted, entries, why)) return false;
    return readentries(data, entries, wanted.count, table, why);
}

std::vector<uint8_t> weightsbytes(const weighttable& table) {
    std::vector<uint8_t> out(WEIGHTSMAGIC, WEIGHTSMAGIC + sizeof WEIGHTSMAGIC);
    putu32(out, WEIGHTSVERSION);
    putu32(out, WEIGHTCOUNT);
    uint32_t entries = 0;
    // Counted in a pass of its own because the number stands before the entries.
    for (const weightpair& w : table) entries += (w.opening != 0 || w.ending != 0) ? 1 : 0;
    putu32(out, entries);
    // Rising order is part of the format: readentries refuses anything else.
    for (uint32_t i = 0; i < table.size(); ++i) {
        if (table[i].opening == 0 && table[i].ending == 0) continue;
        putu32(out, i);
        puti16(out, table[i].opening);
        puti16(out, table[i].ending);
    }
    // Computed over all bytes so far, before its own four are appended, so nothing may be added
    // after it.
    putu32(out, weightschecksum(out.data(), out.size()));
    return out;
}

// The file is written under a temporary name beside it and renamed when
// complete, so that an interrupted write never leaves a short file where an
// engine would look for its weights.
bool writeweightsfile(const std::string& path, const weighttable& table) {
    const std::vector<uint8_t> bytes = weightsbytes(table);
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::string problem;
    // The file is closed before the rename, and closed even if the write fell short. Any failure
    // falls through to removing the temporary file.
    if (std::fclose(f) == 0 && written && platform::renamedurably(temporary, path, problem)) return true;
    std::remove(temporary.c_str());
    return false;
}

bool loadweightsfile(const std::vector<std::string>& paths, weighttable& table, std::string& path,
                     std::string& why) {
    table.clear();
    for (const std::string& candidate : paths) {
        std::ifstream in(candidate, std::ios::binary);
        // Only a file that cannot be opened is passed over. The first one that opens decides the
        // result, even if damaged, so a bad file is reported instead of hidden by a later
        // candidate.
        if (!in) continue;
        path = candidate;
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return readweights(bytes.data(), bytes.size(), table, why);
    }
    // An empty path tells the caller that no file was found; after a failed read it names the
    // faulty file.
    path.clear();
    why = "missing: none of";
    for (const std::string& candidate : paths) why += " " + candidate;
    if (paths.empty()) why += " the places to look";
    return false;
}

}  // namespace vorn::learned
