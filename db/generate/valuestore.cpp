// The values of the solved materials and their files (materialfile.h, of
// the kind "VORNVAL1").
#include "db/generate/valuestore.h"

#include <algorithm>
#include <cstdio>

#include "db/generate/materialfile.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

constexpr filekind KIND = {'V', 'O', 'R', 'N', 'V', 'A', 'L', '1'};

// The table holds raw pointers into values.bytes, so bytes must have its final size before this
// call; a later reallocation would leave them dangling.
void registerslices(valuestore& store, materialvalues& values) {
    for (size_t i = 0; i < values.slices.size(); ++i) {
        const int number = slicenumber(values.slices[i]);
        store.slices[number] = values.bytes.data() + values.offsets[i];
        store.sizes[number] = slicesize(values.slices[i]);
    }
}

}  // namespace

// The table is cleared together with the records because its pointers lead into their bytes.
void resetstore(valuestore& store) {
    store.materials.clear();
    store.slices.fill(nullptr);
    store.sizes.fill(0);
}

// Counts indices and not bytes, including those that name no position.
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
        // Rounded up to whole bytes: a slice of 5 indices takes (5 + 3) / 4 = 2 bytes, and the
        // next slice starts on a fresh one.
        offset += (static_cast<uint64_t>(slicesize(k)) + 3) / 4;
    }
    values->bytes.assign(offset, 0);
    registerslices(store, *values);
    // Only the owning pointer moves; the record and its bytes stay where they are, so the pointers
    // just registered remain valid, also when the list grows.
    store.materials.push_back(std::move(values));
    return *store.materials.back();
}

const materialvalues* findmaterial(const valuestore& store, const material& m) {
    for (const auto& values : store.materials) {
        if (values->m == m) return values.get();
    }
    return nullptr;
}

// The table entries are cleared before the record is erased, since the keys are read from it and
// storedvalue must find null, not freed bytes. A material that is not in the store is ignored.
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
    return savematerialfile(valuefilename(folder, values.m), KIND, values.m, values.bytes, problem);
}

bool readvaluebytes(const uint8_t* data, size_t size, materialvalues& values) {
    return readmaterialbytes(data, size, KIND, values.m, values.bytes);
}

// A material already in the store counts as loaded, and its file is not opened. The file is opened
// before the record is made, so a missing one leaves the store unchanged.
bool loadmaterial(valuestore& store, const material& m, const std::string& folder, std::string& problem) {
    if (findmaterial(store, m) != nullptr) return true;
    const std::string name = valuefilename(folder, m);
    FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        problem = name + " is missing";
        return false;
    }
    // The values straight into the record.
    materialvalues& values = addmaterial(store, m);
    // The record is already registered and its bytes may be partly overwritten, so it has to go;
    // otherwise findmaterial would report the material as solved.
    if (!readmaterialfile(f, KIND, m, values.bytes)) {
        dropmaterial(store, m);
        problem = name + " is damaged or incomplete";
        return false;
    }
    return true;
}

}  // namespace vorn::dbgen
