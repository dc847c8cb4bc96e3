// The distances of the solved materials and their files.
//
// A distance file is a 32-byte head (the text "VORNDST1", the material's
// four digits, four bytes 0, the number of distance bytes and their FNV-1a
// checksum, both 64-bit little-endian) followed by the bytes.
#include "db/generate/distancestore.h"
#include "db/generate/wholefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/checksum.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

constexpr char MAGIC[8] = {'V', 'O', 'R', 'N', 'D', 'S', 'T', '1'};
constexpr size_t HEADSIZE = 32;

bool headmatches(const uint8_t* head, const materialdistances& d) {
    return std::memcmp(head, MAGIC, sizeof MAGIC) == 0 && std::memcmp(head + 8, materialname(d.m).data(), 4) == 0 &&
           getword64(head + 16) == d.bytes.size();
}

}  // namespace

void resetdistances(distancestore& store) {
    store.materials.clear();
    store.slices.fill(nullptr);
}

materialdistances& adddistances(distancestore& store, const material& m) {
    for (auto& d : store.materials) {
        if (d->m == m) return *d;
    }
    auto d = std::make_unique<materialdistances>();
    d->m = m;
    d->slices = storedslices(m);
    uint64_t offset = 0;
    for (const slicekey& k : d->slices) {
        d->offsets.push_back(offset);
        offset += slicesize(k);
    }
    d->bytes.assign(offset, NODISTANCE);
    for (size_t i = 0; i < d->slices.size(); ++i) store.slices[slicenumber(d->slices[i])] = d->bytes.data() + d->offsets[i];
    store.materials.push_back(std::move(d));
    return *store.materials.back();
}

const materialdistances* finddistances(const distancestore& store, const material& m) {
    for (const auto& d : store.materials) {
        if (d->m == m) return d.get();
    }
    return nullptr;
}

void dropdistances(distancestore& store, const material& m) {
    for (auto it = store.materials.begin(); it != store.materials.end(); ++it) {
        if ((*it)->m != m) continue;
        for (const slicekey& k : (*it)->slices) store.slices[slicenumber(k)] = nullptr;
        store.materials.erase(it);
        return;
    }
}

std::string distancefilename(const std::string& folder, const material& m) {
    return platform::joinpath(folder, "materials/" + materialname(m) + ".dst");
}

bool savedistances(const materialdistances& d, const std::string& folder, std::string& problem) {
    const std::string name = distancefilename(folder, d.m);
    uint8_t head[HEADSIZE] = {};
    std::memcpy(head, MAGIC, sizeof MAGIC);
    std::memcpy(head + 8, materialname(d.m).data(), 4);
    putword64(head + 16, d.bytes.size());
    putword64(head + 24, fnv1a(d.bytes.data(), d.bytes.size()));
    return writewholefile(name, {std::span<const uint8_t>(head), d.bytes}, problem);
}

bool readdistancebytes(const uint8_t* data, size_t size, materialdistances& d) {
    if (size < HEADSIZE || !headmatches(data, d) || size - HEADSIZE != d.bytes.size()) return false;
    if (!d.bytes.empty()) std::memcpy(d.bytes.data(), data + HEADSIZE, d.bytes.size());
    return getword64(data + 24) == fnv1a(d.bytes.data(), d.bytes.size());
}

bool loaddistances(distancestore& store, const material& m, const std::string& folder, std::string& problem) {
    if (finddistances(store, m) != nullptr) return true;
    const std::string name = distancefilename(folder, m);
    FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        problem = name + " is missing";
        return false;
    }
    materialdistances& d = adddistances(store, m);
    uint8_t head[HEADSIZE];
    bool good = std::fread(head, 1, HEADSIZE, f) == HEADSIZE && headmatches(head, d);
    good = good && (d.bytes.empty() || std::fread(d.bytes.data(), 1, d.bytes.size(), f) == d.bytes.size());
    good = good && std::fgetc(f) == EOF && getword64(head + 24) == fnv1a(d.bytes.data(), d.bytes.size());
    std::fclose(f);
    if (!good) {
        dropdistances(store, m);
        problem = name + " is damaged or incomplete";
        return false;
    }
    return true;
}

}  // namespace vorn::dbgen
