// The checksum of the database files of our own: 64-bit FNV-1a over bytes,
// and the little-endian words their heads are written in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

constexpr uint64_t FNVSTART = 14695981039346656037ull;

inline uint64_t fnv1a(const uint8_t* bytes, size_t size, uint64_t h = FNVSTART) {
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

inline void putword64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t getword64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

inline void putword32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t getword32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

}  // namespace vorn
