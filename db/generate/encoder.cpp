// The byte code of a slice's values.
//
// The shortest code, found from the slice's end backwards: at each place
// either four digits go into one byte or a run of one of the listed lengths
// does, whichever leaves the fewest bytes for the rest. Free digits match
// every value, so runs go through them; in a four-digit byte they take the
// value of the digit before.
#include "db/generate/encoder.h"

#include <algorithm>

namespace vorn::dbgen {
namespace {

constexpr uint32_t LONGESTRUN = RUNLENGTHS.back();

}  // namespace

int singledigit(const std::vector<uint8_t>& digits) {
    int digit = FREEDIGIT;
    for (uint8_t d : digits) {
        if (d == FREEDIGIT) continue;
        if (digit == FREEDIGIT) {
            digit = d;
        } else if (d != digit) {
            return -1;
        }
    }
    return digit;
}

void encodedigits(const std::vector<uint8_t>& digits, std::vector<uint8_t>& out) {
    const size_t n = digits.size();
    // From the end: the run each value can make from each place, and the
    // fewest bytes that code everything from there with the first byte's
    // choice (0 for four digits, else 1 + the run byte's number).
    std::vector<uint32_t> cost(n + 1, 0);
    std::vector<uint8_t> choice(n, 0);
    uint32_t run[3] = {0, 0, 0};
    for (size_t i = n; i-- > 0;) {
        const uint8_t d = digits[i];
        for (int v = 0; v < 3; ++v) {
            run[v] = (d == v || d == FREEDIGIT) ? std::min(run[v] + 1, LONGESTRUN) : 0;
        }
        uint32_t best = 1 + (i + 4 < n ? cost[i + 4] : 0);
        uint8_t pick = 0;
        for (int v = 0; v < 3; ++v) {
            for (size_t r = 0; r < RUNLENGTHS.size() && RUNLENGTHS[r] <= run[v]; ++r) {
                const uint32_t c = 1 + cost[i + RUNLENGTHS[r]];
                if (c < best) {
                    best = c;
                    pick = static_cast<uint8_t>(1 + v * 58 + static_cast<int>(r));
                }
            }
        }
        cost[i] = best;
        choice[i] = pick;
    }
    out.reserve(out.size() + cost[0]);
    size_t i = 0;
    uint8_t previous = 0;
    while (i < n) {
        if (choice[i] != 0) {
            const int n58 = choice[i] - 1;
            out.push_back(static_cast<uint8_t>(FIRSTRUNBYTE + n58));
            i += RUNLENGTHS[static_cast<size_t>(n58 % 58)];
            previous = static_cast<uint8_t>(n58 / 58);
            continue;
        }
        int byte = 0;
        int weight = 1;
        for (size_t k = i; k < i + 4; ++k, weight *= 3) {
            uint8_t d = k < n ? digits[k] : previous;
            if (d == FREEDIGIT) d = previous;
            previous = d;
            byte += d * weight;
        }
        out.push_back(static_cast<uint8_t>(byte));
        i += 4;
    }
}

bool decodedigits(const uint8_t* code, size_t size, uint64_t count, std::vector<uint8_t>& digits) {
    digits.clear();
    for (size_t i = 0; i < size && digits.size() < count; ++i) {
        const uint8_t c = code[i];
        if (c == 255) return false;
        if (c < FIRSTRUNBYTE) {
            int rest = c;
            for (int k = 0; k < 4 && digits.size() < count; ++k, rest /= 3) {
                digits.push_back(static_cast<uint8_t>(rest % 3));
            }
        } else {
            const int n = c - FIRSTRUNBYTE;
            const uint32_t length = RUNLENGTHS[static_cast<size_t>(n % 58)];
            for (uint32_t k = 0; k < length && digits.size() < count; ++k) {
                digits.push_back(static_cast<uint8_t>(n / 58));
            }
        }
    }
    return digits.size() == count;
}

}  // namespace vorn::dbgen
