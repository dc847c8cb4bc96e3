// The game's draw rules in endings the databases decide: the game record
// that the engine infers from the boards it is given (the plies since the
// last conversion, the positions since then), and the search that, with
// distance files, counts a repetition of the game as a draw and converts
// before the 40-move rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/fen.h"
#include "board/hashkeys.h"
#include "board/moves.h"
#include "db/databases.h"
#include "db/distance.h"
#include "db/distancelookup.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "search/driver.h"
#include "search/gamerecord.h"
#include "search/hashtable.h"
#include "search/searchstate.h"
#include "tests/generatedset.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

position at(const char* text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
    return p;
}

// The position of fen, which a legal move of p must lead to.
position played(const position& p, const char* fen) {
    const position q = at(fen);
    movelist list;
    const int n = legalmoves(p, list);
    bool legal = false;
    for (int i = 0; i < n; ++i) legal |= aftermove(p, list.moves[i]) == q;
    EXPECT_TRUE(legal) << fen << " does not follow";
    return q;
}

// ---------------------------------------------------------------------------
// The record follows the boards.

TEST(GameRecord, CountsTheQuietPliesAndStartsAfreshWhereTheBoardsDoNotFollow) {
    gamerecord r{};
    const position kings = at("W:WK10,K15:BK1");
    followposition(r, kings, true);
    EXPECT_EQ(r.length, 1);
    EXPECT_EQ(r.quietplies, 0);

    // A king move of each side: two quiet plies; the same board again
    // changes nothing.
    position p = played(kings, "B:WK14,K15:BK1");
    followposition(r, p, false);
    followposition(r, p, false);
    recordmove(r, played(p, "W:WK14,K15:BK5"));
    p = r.last;
    EXPECT_EQ(r.length, 3);
    EXPECT_EQ(r.quietplies, 2);
    uint32_t key, lock;
    hashposition(p, key, lock);
    EXPECT_TRUE(gamerecordendsat(r, key, lock));

    // The engine given the same board again, or making no move (the game
    // over), counts nothing.
    recordmove(r, r.last);
    EXPECT_EQ(r.quietplies, 2);

    // A board no legal move of the last one leads to: a new record.
    followposition(r, at("B:WK14,K15,9:BK5"), false);
    EXPECT_EQ(r.length, 1);
    EXPECT_EQ(r.quietplies, 0);

    // A man move and a capture reset the count, a king move does not.
    const position men = at("W:WK10,22:BK1,5");
    gamerecord g{};
    followposition(g, men, true);
    followposition(g, played(men, "B:WK10,18:BK1,5"), false);  // a man move
    EXPECT_EQ(g.quietplies, 0);
    EXPECT_EQ(g.length, 1);
    followposition(g, played(g.last, "W:WK10,18:BK6,5"), false);  // a king move
    EXPECT_EQ(g.quietplies, 1);
    EXPECT_EQ(g.length, 2);
    const position capture = at("W:WK10,18:BK6,15");
    followposition(g, capture, false);  // not legal from the last: a new record
    EXPECT_EQ(g.quietplies, 0);
    followposition(g, played(capture, "B:WK10,11:BK6"), false);  // 18x11
    EXPECT_EQ(g.quietplies, 0);
    EXPECT_EQ(g.length, 1);

    // A king taking a king resets the count too.
    const position kingtakes = at("W:WK14:BK10,K1");
    followposition(g, kingtakes, true);
    followposition(g, played(kingtakes, "B:WK7:BK1"), false);
    EXPECT_EQ(g.quietplies, 0);

    // A new game starts the record whatever it follows.
    followposition(g, played(g.last, "W:WK7:BK5"), true);
    EXPECT_EQ(g.quietplies, 0);
    EXPECT_EQ(g.length, 1);
}

TEST(GameRecord, KeepsTheLastPositionsWhenTheRuleHasLongBeenCounting) {
    // Kings moving to and fro: every board follows from the one before.
    const position cycle[4] = {at("W:WK10,K15:BK1"), at("B:WK14,K15:BK1"), at("W:WK14,K15:BK5"),
                               at("B:WK10,K15:BK5")};
    gamerecord r{};
    followposition(r, cycle[0], true);
    const int plies = GAMERECORDSIZE + 21;
    for (int ply = 1; ply <= plies; ++ply) {
        followposition(r, cycle[ply % 4], false);
        ASSERT_EQ(r.quietplies, ply);
        ASSERT_EQ(r.length, std::min(ply + 1, GAMERECORDSIZE));
    }
    uint32_t key, lock;
    hashposition(cycle[plies % 4], key, lock);
    EXPECT_TRUE(gamerecordendsat(r, key, lock));
    hashposition(cycle[(plies - GAMERECORDSIZE + 1) % 4], key, lock);
    EXPECT_EQ(r.keys[0], key) << "the oldest kept is the last but GAMERECORDSIZE - 1";
}

// The driver infers the record from the boards getmove is given: the
// opponent's king move between two calls counts, the engine's own too.
class DecidedEndings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(initsearch(size_t{1} << 16), 0u);
        resetsearch();
    }
    void TearDown() override {
        dbfree();
        freesearch();
    }

    // The databases of up to three pieces, with distances, or without.
    static fs::path set(bool distances) {
        static const fs::path with = [] {
            const fs::path f = fs::temp_directory_path() / "vorn-gamerules-set";
            fs::remove_all(f);
            std::string problem;
            EXPECT_TRUE(testing::generatequietly(3, f.string(), 2, problem)) << problem;
            return f;
        }();
        static const fs::path without = [] {
            const fs::path f = fs::temp_directory_path() / "vorn-gamerules-values";
            fs::remove_all(f);
            fs::create_directories(f);
            for (const auto& e : fs::directory_iterator(with)) {
                if (e.is_regular_file() && e.path().extension() != ".dtc") fs::copy_file(e.path(), f / e.path().filename());
            }
            return f;
        }();
        return distances ? with : without;
    }

    static void load(bool distances) {
        dbfree();
        char progress[1024] = "";
        ASSERT_GE(dbinit(0, set(distances).string(), progress, sizeof progress, nullptr, nullptr), 3);
        ASSERT_EQ(dbhasdistances(), distances);
    }

    // The game record ends with p, `quiet` plies since the last conversion,
    // with `earlier` before it (oldest first).
    static void recordgame(const position& p, int quiet, const std::vector<position>& earlier = {}) {
        gamerecord& r = sharedsearch.record;
        resetgamerecord(r);
        for (const position& q : earlier) {
            hashposition(q, r.keys[r.length], r.locks[r.length]);
            ++r.length;
        }
        hashposition(p, r.keys[r.length], r.locks[r.length]);
        ++r.length;
        r.last = p;
        r.quietplies = quiet;
    }

    // A fixed-depth search of p from a cleared table: its value, and best.
    static int search(const position& p, int plies, move& best) {
        clearhashtable();
        searchinfo si = makesearchinfo(p);
        return fixeddepthsearch(&si, p, plies, best);
    }

    int32_t flag = 0;
    char status[STATUSTEXTSIZE] = "";
};

TEST_F(DecidedEndings, TheDriverFollowsTheGameFromTheBoardsItIsGiven) {
    position p = at("W:WK10,K15:BK1");
    searchdriver(&sharedsearch.info, p, 0.01, status, &flag, INFO_NEWGAME);
    EXPECT_EQ(sharedsearch.record.length, 2);  // the root and the engine's move
    EXPECT_EQ(sharedsearch.record.quietplies, 1);
    // A reply that leaves the engine nothing to capture: a king move.
    movelist list;
    const int n = legalmoves(p, list);
    position reply{};
    for (int i = 0; i < n && reply.color == 0; ++i) {
        if (!hascapture(aftermove(p, list.moves[i]))) reply = aftermove(p, list.moves[i]);
    }
    ASSERT_NE(reply.color, 0) << "every reply loses the king";
    searchdriver(&sharedsearch.info, reply, 0.01, status, &flag, 0);
    EXPECT_EQ(sharedsearch.record.quietplies, 3);
    // A board that does not follow starts the count again.
    position other = at("W:WK32,K28:BK1");
    searchdriver(&sharedsearch.info, other, 0.01, status, &flag, 0);
    EXPECT_EQ(sharedsearch.record.quietplies, 1);
}

// A won position of two kings against one whose fastest winning move is not
// its only winning move, the side to move not having to capture.
struct wonroot {
    position p{};
    int distance = -1;
    move fastest{};
};

wonroot findwonroot(int mindistance) {
    wonroot found;
    for (int a = 0; a < 32; ++a) {
        for (int b = a + 1; b < 32; ++b) {
            for (int c = 0; c < 32; ++c) {
                if (c == a || c == b) continue;
                const position p{0, 1u << c, 0, (1u << a) | (1u << b), WHITE};
                if (hascapture(p) || dbresolvedvalue(p) != DB_WIN) continue;
                const int d = dbdistance(p, 0);
                if (d < mindistance || d <= found.distance) continue;
                movelist list;
                const int n = legalmoves(p, list);
                int winning = 0;
                move fastest{};
                for (int i = 0; i < n; ++i) {
                    const position q = aftermove(p, list.moves[i]);
                    if (dbresolvedvalue(q) != DB_LOSS) continue;
                    ++winning;
                    if (dbresolveddistance(q, DB_LOSS) == d - 1) fastest = list.moves[i];
                }
                if (winning < 2) continue;
                found = wonroot{p, d, fastest};
            }
        }
    }
    return found;
}

// Near the end of the 40-move count only the fastest conversion keeps the
// win; one ply later none does, and the search says draw. Without distance
// files the count changes nothing.
TEST_F(DecidedEndings, AHighCountNeedsTheFastestConversionAndPastItTheWinIsADraw) {
    load(true);
    const wonroot w = findwonroot(3);
    ASSERT_GE(w.distance, 3);
    const int lastchance = QUIETPLIESLIMIT - 1 - 2 * w.distance;
    move best{};

    recordgame(w.p, lastchance);
    int v = search(w.p, 9, best);
    EXPECT_GT(v, 200) << "the fastest conversion still wins";
    const position after = aftermove(w.p, best);
    EXPECT_EQ(dbresolveddistance(after, DB_LOSS), w.distance - 1) << "not the fastest winning move";

    recordgame(w.p, lastchance + 1);
    EXPECT_EQ(search(w.p, 9, best), 0) << "the 40-move rule comes first";

    load(false);
    recordgame(w.p, lastchance + 1);
    EXPECT_GT(search(w.p, 9, best), 200) << "without distances the count is not read";
}

// The position the search would play into was seen thirteen plies before
// the root, beyond the short history's window: the winner plays another
// winning move; without distance files it plays into the repetition.
TEST_F(DecidedEndings, ARepetitionOfTheGameLongAgoIsADrawTheWinnerAvoids) {
    load(true);
    const wonroot w = findwonroot(3);
    ASSERT_GE(w.distance, 3);
    // The position the search chooses with a game of the root alone, seen
    // thirteen plies before the root, with twelve others (of another
    // ending) between.
    const auto seenlongago = [&](int& value) {
        move best{};
        recordgame(w.p, 0);
        search(w.p, 9, best);  // the blocks it reads stay in the cache: the searches see the same distances
        search(w.p, 9, best);
        const position chosen = aftermove(w.p, best);
        std::vector<position> earlier{chosen};
        for (int i = 0; i < 12; ++i) earlier.push_back(position{0, 1u << i, 0, 1u << (i + 16), (i & 1) ? WHITE : BLACK});
        recordgame(w.p, 13, earlier);
        value = search(w.p, 9, best);
        return aftermove(w.p, best) == chosen;
    };
    int v = 0;
    EXPECT_FALSE(seenlongago(v)) << "played into the repetition";
    EXPECT_GT(v, 200) << "another move still wins";

    load(false);
    EXPECT_TRUE(seenlongago(v)) << "without distances the old window alone counts";
}

// Without the root's own move, the search alone converts: its won leaves
// score higher the nearer their conversion, so that against the slowest
// defence every one of these wins converts within its distance and a few
// moves more, never shuffling until a rule ends the game.
TEST_F(DecidedEndings, TheSearchConvertsByTheDistancesOfItsLeaves) {
    load(true);
    const char* roots[] = {"W:WK10,K15:BK1", "W:WK3,K4:BK16", "W:WK29,K32:BK5", "B:BK1,K2:WK28", "W:WK22,K27:B1"};
    int played = 0;
    for (const char* text : roots) {
        position p = at(text);
        if (hascapture(p) || dbresolvedvalue(p) != DB_WIN) continue;
        const int distance = dbdistance(p, 0);
        ASSERT_GE(distance, 0) << text;
        bool converted = false;
        resetsearch();
        followposition(sharedsearch.record, p, true);
        for (int moves = 0; moves <= distance + 3 && !converted; ++moves) {
            move best{};
            search(p, 7, best);
            const position after = aftermove(p, best);
            ASSERT_EQ(dbresolvedvalue(after), DB_LOSS) << text << ": the win was lost at " << positiontext(p);
            converted = convertingstep(p, after);
            p = after;
            followposition(sharedsearch.record, p, false);
            if (converted) break;
            // The defence: the slowest loss.
            movelist list;
            const int n = legalmoves(p, list);
            ASSERT_GT(n, 0) << text;
            int slowest = -1;
            for (int i = 0; i < n; ++i) {
                const int d = dbresolveddistance(aftermove(p, list.moves[i]), DB_WIN);
                if (d > slowest) {
                    slowest = d;
                    best = list.moves[i];
                }
            }
            p = aftermove(p, best);
            followposition(sharedsearch.record, p, false);
        }
        EXPECT_TRUE(converted) << text << " not converted in " << distance + 4 << " moves";
        ++played;
    }
    EXPECT_GE(played, 3);
}

}  // namespace
}  // namespace vorn
