// Division of many 32-bit numbers by one divisor without a division
// instruction for each: a multiplication by the divisor's reciprocal,
// rounded down, falls short of the quotient by at most one, which one
// comparison mends. The quotients are exactly those of n / divisor.
#pragma once

#include <cstdint>

namespace vorn {

class exactdivision {
public:
    // divisor >= 1
    explicit exactdivision(uint32_t divisor) : divisor_(divisor), reciprocal_((uint64_t{1} << 32) / divisor) {}

    uint32_t quotient(uint32_t n) const {
        // n * reciprocal / 2^32 is above n / divisor - 1: n / 2^32 < 1.
        uint64_t q = (uint64_t{n} * reciprocal_) >> 32;
        if ((q + 1) * divisor_ <= n) ++q;
        return static_cast<uint32_t>(q);
    }

private:
    uint64_t divisor_;
    uint64_t reciprocal_;
};

}  // namespace vorn
