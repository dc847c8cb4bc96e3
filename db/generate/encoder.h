// The byte code of a slice's values, as the lookup decodes it: one value
// digit per position in index order (0 win, 1 loss, 2 draw for the side to
// move); a byte 0..80 holds the next four digits (x1 + 3 x2 + 9 x3 + 27 x4),
// a byte 81..254 a run: n = byte - 81, RUNLENGTHS[n % 58] positions of digit
// n / 58.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::dbgen {

inline constexpr std::array<uint32_t, 58> RUNLENGTHS = [] {
    std::array<uint32_t, 58> list{};
    int n = 0;
    for (uint32_t length = 5; length <= 32; ++length) list[n++] = length;
    for (uint32_t length : {36, 40, 44, 48, 52, 56, 60, 70, 80, 90, 100, 150, 200, 250, 300, 400, 500, 650, 800,
                            1000, 1200, 1400, 1600, 2000, 2400, 3200, 4000, 5000, 7500, 10000}) {
        list[n++] = length;
    }
    return list;
}();

constexpr uint8_t FIRSTRUNBYTE = 81;

// A digit the lookup is never asked for: the index names no position, or
// the side to move has a capture. The encoder gives it whatever value makes
// the code shortest.
constexpr uint8_t FREEDIGIT = 3;

// The code of the digits (0, 1, 2 or FREEDIGIT each), appended to out.
void encodedigits(const std::vector<uint8_t>& digits, std::vector<uint8_t>& out);

// The digit every position that is not free shares, or -1 when they differ;
// FREEDIGIT when every position is free.
int singledigit(const std::vector<uint8_t>& digits);

// The digits a code gives for count positions (for tests and checks); false
// for a byte 255 or a code shorter than count.
bool decodedigits(const uint8_t* code, size_t size, uint64_t count, std::vector<uint8_t>& digits);

}  // namespace vorn::dbgen
