// The values of the solved materials and their files.
//
// A value file is a 32-byte head (the text "VORNVAL1", the material's four
// digits, four bytes 0, the number of value bytes and an FNV-1a checksum of
// them, both 64-bit little-endian) followed by the value bytes.
#include "db/generate/valuestore.h"
#include "db/generate/wholefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

constexpr char MAGIC[8] = {'V', 'O', 'R', 'N', 'V', 'A', 'L', '1'};
constexpr size_t HEADSIZE = 32;

uint64_t checksum(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

void putword(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t getword(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

void registerslices(valuestore& store, materialvalues& values) {
    for (size_t i = 0; i < values.slices.size(); ++i) {
        const int number = slicenumber(values.slices[i]);
        store.slices[number] = values.bytes.data() + values.offsets[i];
        store.sizes[number] = slicesize(values.slices[i]);
    }
}

}  // namespace

void resetstore(valuestore& store) {
    store.materials.clear();
    store.slices.fill(nullptr);
    store.sizes.fill(0);
}

uint64_t materialindices(const material& m) {
    uint64_t total = 0;
    for (const slicekey& k : storedslices(m)) total += slicesize(k);
    return total;
}

materialvalues& addmaterial(valuestore& store, const material& m) {
    for (auto& values : store.materials) {
        if (values->m == m) return *values;
    }
    auto values = std::make_unique<materialvalues>();
    values->m = m;
    values->slices = storedslices(m);
    uint64_t offset = 0;
    for (const slicekey& k : values->slices) {
        values->offsets.push_back(offset);
        offset += (static_cast<uint64_t>(slicesize(k)) + 3) / 4;
    }
    values->bytes.assign(offset, 0);
    registerslices(store, *values);
    store.materials.push_back(std::move(values));
    return *store.materials.back();
}

const materialvalues* findmaterial(const valuestore& store, const material& m) {
    for (const auto& values : store.materials) {
        if (values->m == m) return values.get();
    }
    return nullptr;
}

void dropmaterial(valuestore& store, const material& m) {
    for (auto it = store.materials.begin(); it != store.materials.end(); ++it) {
        if ((*it)->m == m) {
            for (const slicekey& k : (*it)->slices) {
                store.slices[slicenumber(k)] = nullptr;
                store.sizes[slicenumber(k)] = 0;
            }
            store.materials.erase(it);
            return;
        }
    }
}

int valueof(const valuestore& store, const position& p) {
    return storedvalue(store, canonicalise(p, countpieces(p)));
}

std::string valuefilename(const std::string& folder, const material& m) {
    return platform::joinpath(folder, "materials/" + materialname(m) + ".val");
}

bool savematerial(const materialvalues& values, const std::string& folder, std::string& problem) {
    const std::string name = valuefilename(folder, values.m);
    uint8_t head[HEADSIZE] = {};
    std::memcpy(head, MAGIC, sizeof MAGIC);
    const std::string digits = materialname(values.m);
    std::memcpy(head + 8, digits.data(), 4);
    putword(head + 16, values.bytes.size());
    putword(head + 24, checksum(values.bytes));
    return writewholefile(name, {std::span<const uint8_t>(head), values.bytes}, problem);
}

namespace {

// The head names the record's material and its number of value bytes.
bool headmatches(const uint8_t* head, const materialvalues& values) {
    return std::memcmp(head, MAGIC, sizeof MAGIC) == 0 && std::memcmp(head + 8, materialname(values.m).data(), 4) == 0 &&
           getword(head + 16) == values.bytes.size();
}

}  // namespace

bool readvaluebytes(const uint8_t* data, size_t size, materialvalues& values) {
    if (size < HEADSIZE || !headmatches(data, values) || size - HEADSIZE != values.bytes.size()) return false;
    if (!values.bytes.empty()) std::memcpy(values.bytes.data(), data + HEADSIZE, values.bytes.size());
    return getword(data + 24) == checksum(values.bytes);
}

bool loadmaterial(valuestore& store, const material& m, const std::string& folder, std::string& problem) {
    if (findmaterial(store, m) != nullptr) return true;
    const std::string name = valuefilename(folder, m);
    FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        problem = name + " is missing";
        return false;
    }
    materialvalues& values = addmaterial(store, m);
    // The head, the values straight into the record, and nothing after them.
    uint8_t head[HEADSIZE];
    bool good = std::fread(head, 1, HEADSIZE, f) == HEADSIZE && headmatches(head, values);
    good = good && (values.bytes.empty() ||
                    std::fread(values.bytes.data(), 1, values.bytes.size(), f) == values.bytes.size());
    good = good && std::fgetc(f) == EOF && getword(head + 24) == checksum(values.bytes);
    std::fclose(f);
    if (!good) {
        dropmaterial(store, m);
        problem = name + " is damaged or incomplete";
        return false;
    }
    return true;
}

}  // namespace vorn::dbgen
