// A position and its colour mirror (the board turned half round, the
// colours exchanged) are the same game: under the learned evaluation the
// search gives them the same value at every depth, not only the same static
// value. The two positions of the report come first, then positions of
// random games.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/fen.h"
#include "board/mirrororder.h"
#include "board/moves.h"
#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/learned/weightsfile.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/searchlists.h"
#include "search/searchstate.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class SearchMirror : public ::testing::Test {
protected:
    void SetUp() override {
        initevaluation();
        ASSERT_GT(initsearch(size_t{1} << 16), 0u);
        const std::string shipped = (fs::path(VORN_CLI_PATH).parent_path() / learned::WEIGHTSFILE).string();
        ASSERT_TRUE(loadlearnedweights({shipped}, {}));
        ASSERT_EQ(chooseevaluation(1), 1);
    }
    void TearDown() override {
        resetevaluationchoice();
        freesearch();
    }

    static int searchvalue(const position& p, int depth) {
        resetsearch();
        searchinfo si = makesearchinfo(p);
        move best{};
        return fixeddepthsearch(&si, p, depth, best);
    }
};

position parsed(const char* text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
    return p;
}

TEST_F(SearchMirror, APositionAndItsMirrorGetTheSameSearchValue) {
    std::vector<position> positions = {parsed("B:W13,19,20,25,27,28,29,30,31:B1,3,4,5,6,7,8,11,12,21"),
                                       parsed("B:W16,25,26,27,28,30,31,32:B1,3,4,5,6,7,12,13,21")};
    const std::vector<position> played = testing::randomgamepositions(60, 17);
    for (size_t k = 0; k < played.size(); k += 3) positions.push_back(played[k]);
    int differ = 0;
    for (const position& p : positions) {
        for (const int depth : {1, 3, 5}) {
            const int a = searchvalue(p, depth), b = searchvalue(mirrored(p), depth);
            if (a != b && ++differ <= 10) {
                ADD_FAILURE() << positiontext(p) << " at depth " << depth << ": " << a << " and its mirror " << b;
            }
        }
    }
    EXPECT_EQ(differ, 0) << "of " << positions.size() << " positions";
}

move mirroredmove(const move& m) {
    return move{reversebits(m.whitemen), reversebits(m.whitekings), reversebits(m.blackmen), reversebits(m.blackkings)};
}

std::vector<position> orderpositions() {
    std::vector<position> out = testing::randomgamepositions(30, 23);
    const std::vector<position> placed = testing::randomplacements(3000, 29);
    out.insert(out.end(), placed.begin(), placed.end());
    return out;
}

// The place the mirrored order gives a black step is where the generator
// puts it: black's lists are in that order already.
TEST(MirrorOrder, BlackStepsAreGeneratedInTheirPlaces) {
    for (const position& p : orderpositions()) {
        if (p.color != BLACK || hascapture(p)) continue;
        movelist list;
        const int n = generatemovesunordered(p, list);
        int last = -1;
        for (int i = 0; i < n; ++i) {
            const uint32_t both = list.moves[i].blackmen | list.moves[i].blackkings;
            const int from = std::countr_zero(both & blackpieces(p)), to = std::countr_zero(both & ~blackpieces(p));
            const int place = blackstepplace(from, to, ((p.blackkings >> from) & 1) != 0);
            ASSERT_GT(place, last) << positiontext(p) << " move " << i;
            last = place;
        }
    }
}

// With the mirrored order chosen, a position's list and its mirror's hold
// mirrored moves in the same places with the same ordering values: captures,
// steps with their ordering values, and the tactical steps of the leaves.
TEST(MirrorOrder, APositionAndItsMirrorListTheirMovesAlike) {
    struct listkind {
        const char* name;
        int (*generate)(const position&, movelist&);
    };
    const listkind kinds[] = {
        {"captures", [](const position& p, movelist& l) { return searchcaptures(p, l, 1); }},
        {"ordered steps", [](const position& p, movelist& l) { return searchsteps(nullptr, p, l, 1, 0); }},
        {"root moves", orderedmoves},
        {"shots", shotmoves},
        {"threats", threatmoves},
    };
    choosemirroredorder(true);
    for (const position& p : orderpositions()) {
        const position m = mirrored(p);
        for (const listkind& kind : kinds) {
            movelist a, b;
            const int n = kind.generate(p, a);
            ASSERT_EQ(n, kind.generate(m, b)) << kind.name << " of " << positiontext(p);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(mirroredmove(a.moves[i]) == b.moves[i]) << kind.name << " " << i << " of " << positiontext(p);
                if (kind.generate != shotmoves && kind.generate != threatmoves) {
                    ASSERT_EQ(a.values[i], b.values[i]) << kind.name << " " << i << " of " << positiontext(p);
                }
            }
        }
    }
    choosemirroredorder(false);
}

// The book and the files keep a move as its index in the generator's
// order: the mirrored order leaves the generator's own lists as they are.
TEST(MirrorOrder, TheGeneratorKeepsItsOrder) {
    for (const position& p : orderpositions()) {
        movelist plain[3], chosen[3];
        int n[3];
        n[0] = generatecaptures(p, plain[0], 1);
        n[1] = generatemoves(nullptr, p, plain[1], 1, 0);
        n[2] = legalmoves(p, plain[2]);
        choosemirroredorder(true);
        const int m[3] = {generatecaptures(p, chosen[0], 1), generatemoves(nullptr, p, chosen[1], 1, 0),
                          legalmoves(p, chosen[2])};
        choosemirroredorder(false);
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(n[k], m[k]) << positiontext(p);
            for (int i = 0; i < n[k]; ++i) {
                ASSERT_TRUE(plain[k].moves[i] == chosen[k].moves[i]) << positiontext(p) << " list " << k << " " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vorn
