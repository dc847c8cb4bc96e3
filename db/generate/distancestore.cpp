// The distances of the solved materials and their files (materialfile.h,
// of the kind "VORNDST1").
#include "db/generate/distancestore.h"

#include <cstdio>

#include "db/generate/materialfile.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

// Holds each material's distances in one block of bytes and keeps a table of pointers into these
// blocks by slice number, so that reading a distance needs no search for the material. Adding a
// record enters its pointers and dropping it clears them, which keeps the table in step with the
// blocks. Loading goes through the same two steps, and saving and reading share this kind.
constexpr filekind KIND = {'V', 'O', 'R', 'N', 'D', 'S', 'T', '1'};

}  // namespace

void resetdistances(distancestore& store) {
    store.materials.clear();
    // The pointers led into the records just freed, so they have to go with them.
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
        // Slices lie end to end in stored order: sizes 100 and 40 give offsets 0 and 100 and a
        // block of 140 bytes.
        d->offsets.push_back(offset);
        offset += slicesize(k);
    }
    // The solver takes NODISTANCE as undecided, so a new record must start with it in every byte.
    d->bytes.assign(offset, NODISTANCE);
    // Pointers are taken only once the block has its full size; growing it later could move the
    // bytes and leave them dangling. Moving the unique_ptr into the list does not move the block.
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
        // The keys belong to the record, so the table is cleared before the erase destroys them.
        for (const slicekey& k : (*it)->slices) store.slices[slicenumber(k)] = nullptr;
        store.materials.erase(it);
        return;
    }
}

std::string distancefilename(const std::string& folder, const material& m) {
    return platform::joinpath(folder, "materials/" + materialname(m) + ".dst");
}

bool savedistances(const materialdistances& d, const std::string& folder, std::string& problem) {
    return savematerialfile(distancefilename(folder, d.m), KIND, d.m, d.bytes, problem);
}

bool readdistancebytes(const uint8_t* data, size_t size, materialdistances& d) {
    return readmaterialbytes(data, size, KIND, d.m, d.bytes);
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
    if (!readmaterialfile(f, KIND, m, d.bytes)) {
        // Without this drop, finddistances would report the material as loaded and its unread
        // distances would be used.
        dropdistances(store, m);
        problem = name + " is damaged or incomplete";
        return false;
    }
    return true;
}

}  // namespace vorn::dbgen
