/*
 * Wraps one material's bytes in a checked head and accepts them back only when everything matches.
 * Saving builds the head and hands it to writewholefile with the bytes. The two readers, one over
 * memory and one over an open file, share the head test and then check length and checksum. The
 * caller must size bytes beforehand, as that size is part of the test.
 */
#include "db/generate/materialfile.h"

#include <cstring>
#include <span>

#include "db/checksum.h"
#include "db/generate/wholefile.h"

namespace vorn::dbgen {
namespace {

constexpr size_t HEADSIZE = 32;

// The head names the kind, the material and its number of bytes.
bool headmatches(const uint8_t* head, const filekind& kind, const material& m, size_t bytes) {
    return std::memcmp(head, kind, sizeof kind) == 0 && std::memcmp(head + 8, materialname(m).data(), 4) == 0 &&
           getword64(head + 16) == bytes;
}

}  // namespace

bool savematerialfile(const std::string& name, const filekind& kind, const material& m,
                      const std::vector<uint8_t>& bytes, std::string& problem) {
    uint8_t head[HEADSIZE] = {};
    std::memcpy(head, kind, sizeof kind);
    std::memcpy(head + 8, materialname(m).data(), 4);
    putword64(head + 16, bytes.size());
    putword64(head + 24, fnv1a(bytes.data(), bytes.size()));
    return writewholefile(name, {std::span<const uint8_t>(head), bytes}, problem);
}

bool readmaterialbytes(const uint8_t* data, size_t size, const filekind& kind, const material& m,
                       std::vector<uint8_t>& bytes) {
    // The order matters: with size tested first, the whole head is there to read and size -
    // HEADSIZE cannot wrap.
    if (size < HEADSIZE || !headmatches(data, kind, m, bytes.size()) || size - HEADSIZE != bytes.size()) return false;
    if (!bytes.empty()) std::memcpy(bytes.data(), data + HEADSIZE, bytes.size());
    return getword64(data + 24) == fnv1a(bytes.data(), bytes.size());
}

bool readmaterialfile(std::FILE* f, const filekind& kind, const material& m, std::vector<uint8_t>& bytes) {
    uint8_t head[HEADSIZE];
    bool good = std::fread(head, 1, HEADSIZE, f) == HEADSIZE && headmatches(head, kind, m, bytes.size());
    good = good && (bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size());
    // One more read has to hit the end, so a longer file fails.
    good = good && std::fgetc(f) == EOF && getword64(head + 24) == fnv1a(bytes.data(), bytes.size());
    std::fclose(f);
    return good;
}

}  // namespace vorn::dbgen
