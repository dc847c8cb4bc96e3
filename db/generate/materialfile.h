// The file that keeps one material's bytes between runs and jobs, its
// values or its distances: a 32-byte head (eight letters naming the kind,
// the material's four digits, four bytes 0, the number of bytes and their
// FNV-1a checksum, both 64-bit little-endian) followed by the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "db/generate/materials.h"

namespace vorn::dbgen {

// The eight letters of a kind of file, such as "VORNVAL1" (no end mark).
using filekind = char[8];

// Writes the file under a temporary name and renames it when complete.
// False, with the reason, when it cannot.
bool savematerialfile(const std::string& name, const filekind& kind, const material& m,
                      const std::vector<uint8_t>& bytes, std::string& problem);

// Reads a whole file's bytes into bytes, whose size says how many the
// material has: false unless the head names the kind, the material and
// that many bytes, they follow it with nothing after them, and their
// checksum matches (bytes are then unspecified).
bool readmaterialbytes(const uint8_t* data, size_t size, const filekind& kind, const material& m,
                       std::vector<uint8_t>& bytes);

// The same checks over an open file, read straight into bytes; closes it.
bool readmaterialfile(std::FILE* f, const filekind& kind, const material& m, std::vector<uint8_t>& bytes);

}  // namespace vorn::dbgen
