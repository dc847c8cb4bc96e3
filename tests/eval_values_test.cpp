// The evaluation's values, pinned: every score at several bounds, every term
// of the breakdown, the positional value, the drawish flag and the free
// kings left over, for a few thousand fixed positions, folded into one
// checksum per set. A change to how the evaluation computes must leave
// these sums alone; a change to what it computes must update them on
// purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "eval/tables.h"
#include "eval_testutil.h"
#include "randompositions.h"

namespace vorn {
namespace {

using evaltest::EvalTest;

// FNV-1a over 32-bit values.
struct checksum {
    uint64_t h = 14695981039346656037ull;
    void add(int64_t v) {
        const uint32_t x = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            h ^= (x >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
};

// The bound at which every stage runs (the cheap score's half).
int fullbound(const position& p, const piececount& c) {
    const int sign = p.color == BLACK ? 1 : -1;
    freekings f;
    const int cheap = sign * evaltables.materialtable[materialindex(c)] + selftrap(p, c, f) +
                      sign * (evaltables.backrankblack[p.blackmen & 0xfff] - evaltables.backrankwhite[p.whitemen >> 20]);
    return cheap / 2;
}

uint64_t valuesof(const std::vector<position>& positions) {
    checksum s;
    for (const position& p : positions) {
        const piececount c = countpieces(p);
        for (int bound : {-300, -90, 0, 60, 250}) s.add(evaluation(p, c, bound, 1, 0));
        s.add(evaluation(p, c, fullbound(p, c), 1, 0));

        const evaluationbreakdown b = breakdown(p);
        const evalterms& t = b.terms;
        for (int v : {b.total, t.material, t.selftrap, t.men, t.backrank, t.cramp, t.hold, t.runaway, t.king,
                      t.kingman, t.compensation, b.database})
            s.add(v);

        const evaltest::positional r = evaltest::runpositional(p);
        for (int v : {r.value, r.drawish, r.free.nblack, r.free.nwhite}) s.add(v);
        s.add(r.free.black);
        s.add(r.free.white);
        s.add(dbwinvalue(p, c));
    }
    return s.h;
}

class EvalValues : public EvalTest {};

TEST_F(EvalValues, RandomGamesKeepTheirValues) {
    const std::vector<position> positions = testing::randomgamepositions(40, 9001);
    ASSERT_GT(positions.size(), 2000u);
    EXPECT_EQ(valuesof(positions), 0xcb43f3ffafe1b302ull) << std::hex << "0x" << valuesof(positions);
}

TEST_F(EvalValues, PlacementsWithKingsKeepTheirValues) {
    const std::vector<position> positions = testing::randomplacements(4000, 31337);
    EXPECT_EQ(valuesof(positions), 0x71ec164f2edc6bcull) << std::hex << "0x" << valuesof(positions);
}

TEST_F(EvalValues, PlacementsByKingShareKeepTheirValues) {
    const std::vector<position> positions = evaltest::randomplacements(2718, 4000);
    EXPECT_EQ(valuesof(positions), 0x35e7c9a760d6c54ull) << std::hex << "0x" << valuesof(positions);
}

}  // namespace
}  // namespace vorn
