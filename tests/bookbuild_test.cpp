// The book builder's tree and its choice of positions, on small trees
// written as tables: the minimax backup of bookgen's values, the openings'
// best lines and the drop-out expansion by each move's margin.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "book/bookentry.h"
#include "book/build/candidates.h"
#include "book/build/tree.h"
#include "interface/hostboard.h"

namespace vorn {
namespace {

// The position after a line of moves in standard notation ("11-15 23-19").
position after(const position& root, const std::string& line) {
    position p = root;
    std::istringstream words(line);
    for (std::string text; words >> text;) {
        move m{};
        EXPECT_TRUE(parsemove(p, text, m)) << text << " in \"" << line << "\"";
        makemove(p, m);
    }
    return p;
}

position fromtext(const std::string& text) {
    if (text == "start") return startposition();
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
    return p;
}

// A searched position of a test tree: the line that leads to it from the
// root, bookgen's value of the moves it names (every other move is worth
// `rest`), the depth of its search and the time it was given and took.
struct searched {
    std::string line;
    std::vector<std::pair<std::string, int>> values;
    int rest = -100;
    int depth = 10;
    double budget = 5;
    double seconds = 5;
};

booknode nodeof(const position& root, const searched& row) {
    const position p = after(root, row.line);
    booknode node{p, row.budget, row.seconds, row.depth, {}};
    movelist list;
    const int n = legalmoves(p, list);
    for (int i = 0; i < n; ++i) {
        int v = row.rest;
        for (const auto& [text, value] : row.values) {
            if (text == movestring(list.moves[i], p)) v = value;
        }
        node.values.push_back(v);
    }
    return node;
}

booktree treeof(const position& root, const std::vector<searched>& rows) {
    booktree tree;
    for (const searched& row : rows) {
        const booknode node = nodeof(root, row);
        tree.nodes[node.p] = node;
    }
    tree.backup();
    return tree;
}

// The name of move `index` of the position after a line.
std::string movename(const position& p, int index) {
    movelist list;
    const int n = legalmoves(p, list);
    return index < n ? movestring(list.moves[index], p) : "none";
}

// ---- the backup ----

// What the backup gives a searched position: its value, the depth behind
// it and its best move.
struct backedup {
    std::string line;
    int value;
    int depth;
    std::string best;
};

struct backupcase {
    const char* name;
    const char* root;
    std::vector<searched> tree;
    std::vector<backedup> expected;
};

const std::vector<backupcase> BACKUPCASES = {
    {"bookgen's values stand where no successor was searched",
     "start",
     {{"", {{"11-15", 30}, {"9-13", 20}}}},
     {{"", 30, 10, "11-15"}}},
    {"a searched successor's value, negated, replaces bookgen's: the best move changes",
     "start",
     {{"", {{"11-15", 30}, {"9-13", 20}}}, {"11-15", {{"23-19", 50}}, -100, 12}},
     {{"", 20, 10, "9-13"}, {"11-15", 50, 12, "23-19"}}},
    {"of equal values the move with more depth behind it is best",
     "start",
     {{"", {{"11-15", 20}, {"9-13", 20}}}, {"9-13", {{"22-18", -20}}, -100, 14}},
     {{"", 20, 15, "9-13"}}},
    {"values change sign at every ply of a line",
     "start",
     {{"", {{"11-15", 10}}}, {"11-15", {{"22-18", 5}}, -100, 11}, {"11-15 22-18", {{"15x22", 40}}, -100, 9}},
     {{"11-15 22-18", 40, 9, "15x22"}, {"11-15", -40, 10, "22-18"}, {"", 40, 11, "11-15"}}},
    {"a lost successor's value is avoided for a draw",
     "start",
     {{"", {{"11-15", 0}, {"9-13", 5}}}, {"9-13", {{"22-18", 1990}}, -50}, {"11-15", {}, 0, 12}},
     {{"9-13", 1990, 10, "22-18"}, {"11-15", 0, 12, "24-20"}, {"", 0, 13, "11-15"}}},
    {"a searched position with no move is lost, and the move into it won",
     "B:W14:B10",
     {{"", {{"10x17", 0}}, 0, 6}, {"10x17", {}, 0, 3}},
     {{"10x17", -2000, 3, "none"}, {"", 2000, 4, "10x17"}}},
    {"the depth is held to what the book stores",
     "start",
     {{"", {{"11-15", 30}}, -100, BOOKDEPTHMAX + 40}},
     {{"", 30, BOOKDEPTHMAX, "11-15"}}},
};

TEST(BookBuildTree, BackupOfSmallTrees) {
    for (const backupcase& c : BACKUPCASES) {
        SCOPED_TRACE(c.name);
        const position root = fromtext(c.root);
        booktree tree = treeof(root, c.tree);
        ASSERT_EQ(tree.value.size(), c.tree.size());
        for (const backedup& e : c.expected) {
            SCOPED_TRACE("after \"" + e.line + "\"");
            const position p = after(root, e.line);
            EXPECT_EQ(tree.value.at(p), e.value);
            EXPECT_EQ(tree.depth.at(p), e.depth);
            EXPECT_EQ(movename(p, tree.bestmove.at(p)), e.best);
        }
    }
}

TEST(BookBuildTree, MoveValuesAreTheBackedUpOnes) {
    const position start = startposition();
    booktree tree = treeof(start, {{"", {{"11-15", 30}, {"9-13", 20}}}, {"11-15", {{"23-19", 50}}, -100, 12}});
    const std::vector<position>& moves = tree.children(start);
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string name = movename(start, static_cast<int>(i));
        const int expected = name == "11-15" ? -50 : name == "9-13" ? 20 : -100;
        EXPECT_EQ(tree.movevalue(start, i), expected) << name;
    }
}

TEST(BookBuildTree, BookPositionsInAFixedOrderWithTheBackedUpMove) {
    const position start = startposition();
    booktree tree = treeof(start, {{"", {{"11-15", 30}, {"9-13", 20}}},
                                   {"11-15", {{"23-19", 50}}, -100, 12},
                                   {"9-13", {{"22-18", -20}}, -100, 8}});
    const std::vector<bookposition> book = tree.bookpositions();
    ASSERT_EQ(book.size(), 3u);
    for (size_t i = 1; i < book.size(); ++i) EXPECT_TRUE(positionbefore(book[i - 1].p, book[i].p));
    for (const bookposition& b : book) {
        EXPECT_EQ(b.value, tree.value.at(b.p));
        EXPECT_EQ(b.depth, tree.depth.at(b.p));
        EXPECT_EQ(b.moveindex, tree.bestmove.at(b.p));
    }
}

// ---- the choice of positions ----

// An expected candidate: the line to it, whether it lies on a best line
// (tier 0, searched for the best lines' time) or is an alternative (tier
// 1, the others' time), and its place in the order.
struct expectedcandidate {
    std::string line;
    int tier;
    double order;
};

constexpr double BESTTIME = 5;
constexpr double OTHERTIME = 1;

// The openings' plan as the command line makes it: the way to each opening
// and the position after it.
buildplan planof(const std::vector<std::string>& openings, int bestplies) {
    buildplan plan;
    plan.bestplies = bestplies;
    plan.besttime = BESTTIME;
    plan.othertime = OTHERTIME;
    positionset seen;
    for (const std::string& line : openings) {
        position p = startposition();
        std::istringstream words(line);
        for (std::string text; words >> text;) {
            if (seen.insert(p).second) plan.before.push_back(p);
            p = after(p, text);
        }
        plan.openings.push_back(p);
    }
    return plan;
}

void expectcandidates(const std::vector<candidate>& got, const std::vector<expectedcandidate>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("candidate " + std::to_string(i) + ", after \"" + expected[i].line + "\"");
        EXPECT_EQ(positiontext(got[i].p), positiontext(after(startposition(), expected[i].line)));
        EXPECT_EQ(got[i].tier, expected[i].tier);
        EXPECT_EQ(got[i].seconds, expected[i].tier == 0 ? BESTTIME : OTHERTIME);
        EXPECT_DOUBLE_EQ(got[i].order, expected[i].order);
    }
}

struct choicecase {
    const char* name;
    std::vector<searched> tree;  // lines from the start
    std::vector<std::string> openings;
    int bestplies;
    std::vector<std::string> inflight;
    size_t wanted;
    size_t newroom;
    std::vector<expectedcandidate> expected;
};

// The start and the opening 11-15 searched, white's replies worth -10,
// -12, -20 and -100 (the rest) to white: the drop-out cost of each is a
// ply (4) and its margin below the best, -10.
const searched START = {"", {{"11-15", 10}}};
const searched OPENING = {"11-15", {{"23-19", -10}, {"22-18", -12}, {"24-20", -20}}};

const std::vector<choicecase> CHOICECASES = {
    {"with nothing searched the way to the opening comes first, then the opening",
     {},
     {"11-15"},
     2,
     {},
     5,
     100,
     {{"", 0, -1}, {"11-15", 0, 0}}},
    {"the best line a ply at a time, then the alternatives by their margin",
     {START, OPENING},
     {"11-15"},
     2,
     {},
     3,
     100,
     {{"11-15 23-19", 0, 1}, {"11-15 22-18", 1, 6}, {"11-15 24-20", 1, 14}}},
    {"a search below the best move moves the best line to the next move",
     {START, OPENING, {"11-15 23-19", {{"9-14", 30}}, -100, 12}},
     {"11-15"},
     2,
     {},
     3,
     100,
     // 23-19 now costs 4 + (-12 - -30) = 22 and its best reply 9-14 a ply more.
     {{"11-15 22-18", 0, 1}, {"11-15 24-20", 1, 12}, {"11-15 23-19 9-14", 1, 26}}},
    {"the best lines go a ply at a time across the openings",
     {{"9-13", {{"22-18", -10}}},
      {"11-15", {{"23-19", -10}}},
      {"11-15 23-19", {{"9-14", 10}}},
      {"", {{"11-15", 10}, {"9-13", 10}}}},
     {"11-15", "9-13"},
     4,
     {},
     2,
     100,
     {{"9-13 22-18", 0, 1 + 1.0 / 3}, {"11-15 23-19 9-14", 0, 2}}},
    {"a best line's position searched for the others' time is searched again, new room or not",
     {START, {"11-15", {{"23-19", -10}}, -100, 10, OTHERTIME, OTHERTIME}},
     {"11-15"},
     2,
     {},
     1,
     0,
     {{"11-15", 0, 0}}},
    {"the margin adds up along a line: a small one two plies on comes before a large one",
     {START, {"11-15", {{"23-19", 30}, {"22-18", 0}}, -200}, {"11-15 23-19", {{"9-14", -30}, {"7-11", -32}}, -300}},
     {"11-15"},
     0,
     {},
     3,
     100,
     {{"11-15 23-19 9-14", 1, 8}, {"11-15 23-19 7-11", 1, 10}, {"11-15 22-18", 1, 34}}},
    {"positions in flight are left out",
     {START, {"11-15", {{"23-19", 30}, {"22-18", 0}}, -200}, {"11-15 23-19", {{"9-14", -30}, {"7-11", -32}}, -300}},
     {"11-15"},
     0,
     {"11-15 23-19 9-14"},
     2,
     100,
     {{"11-15 23-19 7-11", 1, 10}, {"11-15 22-18", 1, 34}}},
    {"an alternative's short search is searched again, without taking room for a new one",
     {START,
      {"11-15", {{"23-19", 30}, {"22-18", 0}}, -200},
      {"11-15 23-19", {{"9-14", -30}, {"7-11", -32}}, -300, 12, OTHERTIME, 0.2}},
     {"11-15"},
     0,
     {},
     3,
     1,
     {{"11-15 23-19", 1, 4}, {"11-15 23-19 9-14", 1, 8}}},
    {"a short search for a best line's time is not repeated as an alternative",
     {START,
      {"11-15", {{"23-19", 30}, {"22-18", 0}}, -200},
      {"11-15 23-19", {{"9-14", -30}, {"7-11", -32}}, -300, 12, BESTTIME, 0.2}},
     {"11-15"},
     0,
     {},
     3,
     100,
     {{"11-15 23-19 9-14", 1, 8}, {"11-15 23-19 7-11", 1, 10}, {"11-15 22-18", 1, 34}}},
    {"a short search with a decided value is not repeated",
     {START,
      {"11-15", {{"23-19", 30}, {"22-18", 0}}, -200},
      {"11-15 23-19", {{"9-14", -1950}, {"7-11", -1960}}, -1990, 12, OTHERTIME, 0.2}},
     {"11-15"},
     0,
     {},
     2,
     100,
     // 23-19 is worth 1950 now: its replies cost 4 + 4 and their margin.
     {{"11-15 23-19 9-14", 1, 8}, {"11-15 23-19 7-11", 1, 18}}},
};

TEST(BookBuildCandidates, ChoiceOnSmallTrees) {
    for (const choicecase& c : CHOICECASES) {
        SCOPED_TRACE(c.name);
        booktree tree = treeof(startposition(), c.tree);
        const buildplan plan = planof(c.openings, c.bestplies);
        positionset inflight;
        for (const std::string& line : c.inflight) inflight.insert(after(startposition(), line));
        expectcandidates(choosecandidates(tree, plan, inflight, c.wanted, c.newroom), c.expected);
    }
}

TEST(BookBuildCandidates, BestLinesAndDropOutsApart) {
    booktree tree = treeof(startposition(), {START, OPENING});
    const buildplan plan = planof({"11-15"}, 2);
    positionset taken;
    expectcandidates(bestlinecandidates(tree, plan, {}, taken), {{"11-15 23-19", 0, 1}});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken.count(after(startposition(), "11-15 23-19")));
    // Without the best line's candidate taken the drop-out expansion offers
    // it too, as the cheapest alternative.
    const std::vector<candidate> all = dropoutcandidates(tree, plan, {}, {});
    ASSERT_EQ(all.size(), 7u);
    const std::vector<candidate> cheapest(all.begin(), all.begin() + 3);
    expectcandidates(cheapest, {{"11-15 23-19", 1, 4}, {"11-15 22-18", 1, 6}, {"11-15 24-20", 1, 14}});
    for (size_t i = 3; i < all.size(); ++i) EXPECT_DOUBLE_EQ(all[i].order, 4 + 90);
    EXPECT_EQ(dropoutcandidates(tree, plan, {}, taken).size(), 6u);
}

// Whether a search is repeated: one that ended short of its budget, below
// the deepest iteration and with no decided value.
struct shortcase {
    double seconds;
    double budget;
    int depth;
    int best;
    bool endedshort;
};

const std::vector<shortcase> SHORTCASES = {
    {5, 5, 10, 0, false},        // it spent its budget
    {4.996, 5, 10, 0, false},    // the state keeps hundredths: that is 5.00
    {4.99, 5, 10, 0, true},      // short
    {0.2, 5, 97, 0, false},      // the deepest iteration
    {0.2, 5, 96, 1900, true},    // not decided
    {0.2, 5, 96, -1900, true},   //
    {0.2, 5, 96, 1901, false},   // decided
    {0.2, 5, 96, -1901, false},  //
};

TEST(BookBuildCandidates, SearchesThatEndedShort) {
    buildplan plan;
    plan.deepest = 97;
    plan.decided = 1900;
    for (const shortcase& c : SHORTCASES) {
        const booknode node{startposition(), c.budget, c.seconds, c.depth, {c.best - 10, c.best, c.best - 20}};
        EXPECT_EQ(endedshort(node, c.budget, plan), c.endedshort)
            << c.seconds << " s of " << c.budget << ", depth " << c.depth << ", best " << c.best;
    }
    EXPECT_FALSE(endedshort(booknode{startposition(), 5, 0, 0, {}}, 5, plan)) << "a position with no move";
}

}  // namespace
}  // namespace vorn
