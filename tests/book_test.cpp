// The opening book: the file and its loader, the writer's layout, the
// lookup and its move choice, the driver's book step, the builder and
// bookgen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "book/bookentry.h"
#include "book/booklookup.h"
#include "book/booktable.h"
#include "book/bookwrite.h"
#include "book/build/tree.h"
#include "interface/bookgen.h"
#include "interface/hostboard.h"
#include "interface/state.h"
#include "hostenv.h"
#include "randompositions.h"
#include "runprogram.h"
#include "search/driver.h"
#include "search/searchoptions.h"
#include "search/searchstate.h"

namespace vorn {
namespace {

std::vector<unsigned char> bytesof(const std::string& text) { return std::vector<unsigned char>(text.begin(), text.end()); }

uint32_t keyof(const position& p) {
    uint32_t key, lock;
    hashposition(p, key, lock);
    return key;
}

uint32_t lockof(const position& p) {
    uint32_t key, lock;
    hashposition(p, key, lock);
    return lock;
}

bookentry entryof(const position& p, int index, int value, int depth) {
    return bookentry{lockof(p), bookdata(index, value, p.color, depth)};
}

position fromtext(const char* text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
    return p;
}

// The book of a file's bytes, read and made the engine's book, as the
// loader does it.
bool installbook(const std::vector<unsigned char>& bytes, std::string& problem) {
    std::vector<bookentry> entries;
    if (!parsebook(bytes, entries, problem)) return false;
    resetbook();
    book.entries = std::move(entries);
    book.count = static_cast<uint32_t>(book.entries.size());
    return true;
}

std::vector<move> movesof(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    return std::vector<move>(list.moves, list.moves + n);
}

class Book : public ::testing::Test {
protected:
    void SetUp() override { resetbook(); }
    void TearDown() override {
        resetbook();
        sharedsearch.hooks.book = nullptr;
        sharedsearch.hooks.bookmode = nullptr;
    }

    // A table of n slots with the given entries at the given slots.
    static void usetable(uint32_t n, const std::vector<std::pair<uint32_t, bookentry>>& placed) {
        book.entries.assign(n, bookentry{0, 0});
        for (const auto& [slot, e] : placed) book.entries[slot] = e;
        book.count = n;
        book.used = 0;
        for (const bookentry& e : book.entries) book.used += e.lock != 0;
    }

    // The slot of p's key in a table of n slots, moved on by k.
    static uint32_t slotof(const position& p, uint32_t n, uint32_t k = 0) { return (keyof(p) % n + k) % n; }

    char status[BOOKSTATUSSIZE] = "";
};

// ---- the file ----

TEST_F(Book, HostileFilesGiveNoBook) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"white space only", "  \n\t"},
        {"garbage", "book!\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"count 0", "0" + std::string(64, 'x')},
        {"negative count", "-3" + std::string(24, 'x')},
        {"one byte short", "3" + std::string(22, 'x')},
        {"huge count", "99999999999999999999999" + std::string(16, 'x')},
        {"count beyond 32 bits", "4294967297" + std::string(16, 'x')},
        {"hex count past the file", "0x7fffffff" + std::string(80, 'x')},
        {"sign without digits", "-" + std::string(24, '1')},
        // An octal count whose last digit would step past the clamp: a count
        // of -2^63 once, whose negation is undefined.
        {"negative octal count of 2^63", "-" + std::string(19, '0') + "1" + std::string(21, '0') + std::string(24, 'x')},
    };
    for (const auto& c : cases) {
        std::vector<bookentry> entries;
        std::string problem;
        EXPECT_FALSE(parsebook(bytesof(c.bytes), entries, problem)) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

TEST_F(Book, TableBeginsAtTheCountsLastCharacter) {
    const struct {
        std::string bytes;
        size_t slots;
        unsigned char firstbyte;
    } cases[] = {
        {"3" + std::string("\x01") + std::string(22, '\x02'), 3, '3'},  // the whole file is the table
        {"  \n 0x2" + std::string(15, '\x05'), 2, '2'},                   // leading white space, hex
        {"010" + std::string(63, '\x07'), 8, '0'},                        // octal: 8 slots
        {"+1" + std::string(7, '\x09') + "tail", 1, '1'},                 // bytes beyond the table are ignored
    };
    for (const auto& c : cases) {
        std::vector<bookentry> entries;
        std::string problem;
        ASSERT_TRUE(parsebook(bytesof(c.bytes), entries, problem)) << c.bytes << ": " << problem;
        ASSERT_EQ(entries.size(), c.slots);
        EXPECT_EQ(entries[0].lock & 0xff, c.firstbyte);
    }
}

TEST_F(Book, LoaderLogsWhereItLookedAndWhyItRefused) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("vorn-book-" + std::to_string(getpid()));
    fs::create_directories(root / "empty");
    fs::create_directories(root / "bad/engines");
    fs::create_directories(root / "good/engines");
    std::ofstream(root / "bad/engines/book.bin", std::ios::binary) << "12" << std::string(20, 'x');
    {
        std::vector<bookposition> positions = {{startposition(), 4, 7, 20}};
        std::string problem;
        ASSERT_TRUE(writebookfile((root / "good/engines/book.bin").string(), positions, problem)) << problem;
    }
    static std::vector<std::string> lines;
    lines.clear();
    const booklogwriter log = [](const char* text) { lines.emplace_back(text); };
    // The book file below each folder, in the order they are tried.
    auto below = [&root](std::initializer_list<const char*> folders) {
        std::vector<std::string> paths;
        for (const char* folder : folders) paths.push_back((root / folder / "engines/book.bin").string());
        return paths;
    };
    auto logged = [](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    };

    EXPECT_FALSE(loadbookfile(below({"empty"}), log));
    EXPECT_TRUE(logged("no opening book detected under " + (root / "empty/engines/book.bin").string()));
    EXPECT_EQ(bookentries(), 0);

    lines.clear();
    EXPECT_FALSE(loadbookfile(below({"bad", "good"}), log));
    EXPECT_TRUE(logged("claims 12 entries but holds only 2")) << (lines.empty() ? "" : lines.back());
    EXPECT_FALSE(bookloaded());

    // The first folder without a file passes on to the next: the working
    // directory, then the folder of the library.
    lines.clear();
    EXPECT_TRUE(loadbookfile(below({"empty", "good"}), log));
    EXPECT_TRUE(logged("opening book found: " + (root / "good/engines/book.bin").string()));
    // One position, and slot 0's pad when no lock fits the count's text.
    EXPECT_TRUE(bookentries() == 1 || bookentries() == 2);
    EXPECT_TRUE(logged(std::to_string(bookentries()) + " moves in opening book"));
    const bookentry* e = probebook(startposition());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(bookmoveindex(e->data), 4);
    EXPECT_EQ(bookvalue(e->data), 7);
    EXPECT_EQ(bookdepth(e->data), 20);
    fs::remove_all(root);
}

// ---- the writer ----

TEST_F(Book, WrittenTablesHoldEveryPositionWithinItsProbes) {
    std::vector<position> pool = testing::randomgamepositions(60, 17);
    std::sort(pool.begin(), pool.end(), [](const position& a, const position& b) {
        return std::tie(a.blackmen, a.blackkings, a.whitemen, a.whitekings, a.color) <
               std::tie(b.blackmen, b.blackkings, b.whitemen, b.whitekings, b.color);
    });
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    for (const size_t count : {size_t{1}, size_t{3}, size_t{40}, size_t{2500}}) {
        ASSERT_GE(pool.size(), count);
        std::vector<bookposition> positions;
        for (size_t i = 0; i < count; ++i) {
            positions.push_back(bookposition{pool[i], static_cast<int>(i % 32), static_cast<int>(i % 400) - 200,
                                             static_cast<int>(i % 500)});
        }
        const std::vector<unsigned char> bytes = bookfilebytes(booktableof(positions));
        std::string problem;
        ASSERT_TRUE(installbook(bytes, problem)) << problem;
        const std::vector<bookentry>& entries = book.entries;
        int used = 0;
        for (const bookentry& e : entries) used += e.lock != 0;
        // Slot 0 holds a position unless no lock fits the count's last
        // digit; then it holds a pad.
        const bool pad = used == static_cast<int>(count) + 1;
        EXPECT_TRUE(used == static_cast<int>(count) || pad) << count;
        for (const bookposition& b : positions) {
            const bookentry* e = probebook(b.p);
            ASSERT_NE(e, nullptr) << positiontext(b.p);
            EXPECT_EQ(e->data, bookdata(b.moveindex, b.value, b.p.color, b.depth));
            const uint32_t slot = static_cast<uint32_t>(e - book.entries.data());
            EXPECT_LT((slot + book.count - keyof(b.p) % book.count) % book.count, 64u);
        }
        if (count >= 40) {
            EXPECT_FALSE(pad) << "slot 0 should hold a position in a table of " << book.count;
        }
    }
}

// ---- the lookup ----

TEST_F(Book, EntryForTheOtherSideIsSkipped) {
    const position p = startposition();
    position other = p;
    other.color = WHITE;
    const uint32_t n = 1000;
    usetable(n, {{slotof(p, n), entryof(other, 1, 55, 3)}, {slotof(p, n, 1), entryof(p, 2, 9, 4)}});
    int value = 0, depth = 0, index = 0;
    ASSERT_TRUE(booklookup(p, BOOKMODE_STORED, value, depth, index, status, nullptr));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(depth, 4);
    // Only the other side's entry: not in the book, nothing written.
    usetable(n, {{slotof(p, n), entryof(other, 1, 55, 3)}});
    std::strcpy(status, "before");
    value = depth = index = -1;
    EXPECT_FALSE(booklookup(p, BOOKMODE_STORED, value, depth, index, status, nullptr));
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(status, "before");
}

TEST_F(Book, ProbeWrapsFromTheLastSlotToTheFirst) {
    const position p = startposition();
    uint32_t n = 70;
    while (keyof(p) % n < n - 5) ++n;
    // 10 slots on from a home within 5 of the end lies past slot 0.
    usetable(n, {{slotof(p, n, 10), entryof(p, 3, -12, 6)}});
    ASSERT_LT(slotof(p, n, 10), 10u);
    int value = 0, depth = 0, index = 0;
    ASSERT_TRUE(booklookup(p, BOOKMODE_STORED, value, depth, index, status, nullptr));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(value, -12);
    // 64 slots from home is one too far.
    usetable(n, {{slotof(p, n, 64), entryof(p, 3, -12, 6)}});
    EXPECT_EQ(probebook(p), nullptr);
}

// The start, its moves and their successors in one table.
class BookChoice : public Book {
protected:
    void build(const std::vector<std::pair<int, std::pair<int, int>>>& successors, int storedindex = 0) {
        const position p = startposition();
        std::vector<std::pair<uint32_t, bookentry>> placed = {{slotof(p, N), entryof(p, storedindex, 5, 9)}};
        const std::vector<move> moves = movesof(p);
        uint32_t k = 1;
        for (const auto& [i, vd] : successors) {
            const position q = aftermove(p, moves[static_cast<size_t>(i)]);
            // Stored from the successor's side: the mover sees minus that.
            placed.push_back({slotof(q, N, k++), entryof(q, 0, -vd.first, vd.second - 1)});
        }
        usetable(N, placed);
    }
    // The moves modes 1 and 2 choose over seeds 0..99, by generation index.
    std::set<int> chosen(int mode) {
        std::set<int> seen;
        for (uint32_t seed = 0; seed < 100; ++seed) {
            book.fixedseed = true;
            book.seed = seed;
            int value = 0, depth = 0, index = 0;
            EXPECT_TRUE(booklookup(startposition(), mode, value, depth, index, status, nullptr));
            seen.insert(index);
        }
        return seen;
    }
    static constexpr uint32_t N = 4099;
};

TEST_F(BookChoice, FirstSuccessorMissingPlaysTheStoredMove) {
    build({{1, {30, 8}}, {2, {40, 8}}}, 5);
    for (const int mode : {1, 2, 3}) {
        int value = 0, depth = 0, index = 0;
        ASSERT_TRUE(booklookup(startposition(), mode, value, depth, index, status, nullptr));
        EXPECT_EQ(index, 5);
        EXPECT_EQ(value, 5);
        EXPECT_EQ(depth, 9);
        const std::string stored = movestring(movesof(startposition())[5], startposition());
        EXPECT_EQ(std::string(status).rfind("book move: ", 0), 0u) << status;
        EXPECT_NE(std::string(status).find(" v 5 d 9"), std::string::npos) << status;
    }
}

TEST_F(BookChoice, NearModeBounds) {
    // -40 best, -42 second: -42 is not above -30, so only the best.
    build({{0, {-42, 5}}, {3, {-40, 5}}});
    EXPECT_EQ(chosen(BOOKMODE_NEAR), (std::set<int>{3}));
    // 12 best, 5 second: 5 is above 12 - 10, so both; 2 is not.
    build({{0, {5, 5}}, {3, {12, 5}}, {4, {2, 5}}});
    EXPECT_EQ(chosen(BOOKMODE_NEAR), (std::set<int>{0, 3}));
}

TEST_F(BookChoice, BestModeTakesEveryMoveOfTheBestValue) {
    build({{0, {10, 3}}, {2, {10, 7}}, {5, {9, 20}}});
    EXPECT_EQ(chosen(BOOKMODE_BEST), (std::set<int>{0, 2}));
    // Mode 3 keeps the stored move, and the text lists every book move,
    // deeper first among equal values.
    int value = 0, depth = 0, index = 0;
    ASSERT_TRUE(booklookup(startposition(), BOOKMODE_STORED, value, depth, index, status, nullptr));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(value, 5);
    const position p = startposition();
    const std::vector<move> moves = movesof(p);
    auto named = [&](size_t i) {
        char t[MOVETEXTSIZE];
        movetext(moves[i], p, t);
        return std::string(t);
    };
    const std::string expected = "book  " + named(2) + " v10 d7   " + named(0) + " v10 d3   " + named(5) + " v9 d20   ";
    EXPECT_EQ(std::string(status), expected);
}

TEST_F(BookChoice, ChoicesSortByValueThenDepth) {
    build({{0, {10, 3}}, {1, {10, 7}}, {2, {-5, 30}}});
    bookchoice choices[MAXMOVES];
    const int n = bookchoices(startposition(), choices);
    ASSERT_EQ(n, 7);
    EXPECT_EQ(choices[0].index, 1);
    EXPECT_EQ(choices[0].depth, 7);
    EXPECT_EQ(choices[1].index, 0);
    EXPECT_EQ(choices[2].index, 2);
    // The moves not in the book keep their generation order behind.
    for (int i = 3; i < n; ++i) {
        EXPECT_EQ(choices[i].value, NOTINBOOK);
        EXPECT_EQ(choices[i].index, i);
    }
}

// ---- the driver's book step ----

class BookDriver : public Book {
protected:
    void SetUp() override {
        Book::SetUp();
        ASSERT_GT(initsearch(size_t{1} << 16), 0u);
        resetsearch();
        sharedsearch.hooks.book = [](const position& p, int& value, int& depth, int& moveindex, char* statustext, std::FILE* log) {
            return booklookup(p, mode, value, depth, moveindex, statustext, log);
        };
        sharedsearch.hooks.bookmode = [] { return mode; };
    }
    void TearDown() override {
        freesearch();
        Book::TearDown();
    }
    static inline int mode = BOOKMODE_STORED;
    int32_t flag = 0;
    char text[STATUSTEXTSIZE] = "";
};

TEST_F(BookDriver, StoredMoveIsPlayedWithoutSearching) {
    const position start = startposition();
    usetable(1000, {{slotof(start, 1000), entryof(start, 2, 0, 12)}});
    mode = BOOKMODE_STORED;
    position p = start;
    searchdriver(&sharedsearch.info, p, 1.0, text, &flag, INFO_NEWGAME);
    EXPECT_EQ(p, aftermove(start, movesof(start)[2]));
    EXPECT_EQ(sharedsearch.info.nodes, 0u);
    EXPECT_EQ(std::string(text).rfind("book move: ", 0), 0u) << text;

    // Mode 0 does not ask the book.
    mode = BOOKMODE_OFF;
    p = start;
    searchdriver(&sharedsearch.info, p, 0.01, text, &flag, INFO_NEWGAME);
    EXPECT_GT(sharedsearch.info.nodes, 0u);
    EXPECT_EQ(std::string(text).find("book"), std::string::npos) << text;
}

TEST_F(BookDriver, StoredIndexBeyondTheMovesIsSearched) {
    const position start = startposition();
    usetable(1000, {{slotof(start, 1000), entryof(start, 20, 0, 12)}});
    mode = BOOKMODE_STORED;
    position p = start;
    searchdriver(&sharedsearch.info, p, 0.01, text, &flag, INFO_NEWGAME);
    EXPECT_GT(sharedsearch.info.nodes, 0u);
    bool legal = false;
    for (const move& m : movesof(start)) legal = legal || aftermove(start, m) == p;
    EXPECT_TRUE(legal);
}

// ---- bookgen ----

// bookgen initialises the engine when needed: in a home of its own, with
// no log, databases or book.
class Bookgen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(initsearch(size_t{1} << 16), 0u);
        resetsearch();
    }
    void TearDown() override { freesearch(); }
    testing::hostenvironment env;
};

TEST_F(Bookgen, OneValuePerMoveInGenerationOrder) {
    const position p = fromtext("B:W18,21,22,23,24,25,26,27,28,29,31,32:B1,2,3,4,5,6,7,8,9,11,12,15");
    int32_t n = -1, values[MAXMOVES];
    int reached = 0;
    const int best = bookgenbody(p, &n, values, BOOKGEN_DEPTH, 5, 0, &reached);
    EXPECT_EQ(n, static_cast<int>(movesof(p).size()));
    EXPECT_EQ(reached, 5);
    EXPECT_EQ(best, *std::max_element(values, values + n));
    // The value of a move is the successor's searched value, seen from the
    // mover: a capture position gives each capture its own.
    const position capture = fromtext("B:W14,15:B10,11");
    bookgenbody(capture, &n, values, BOOKGEN_DEPTH, 3, 0, &reached);
    EXPECT_EQ(n, static_cast<int>(movesof(capture).size()));
}

TEST_F(Bookgen, StopsAtTheDepthLimitOrADecidedValue) {
    int32_t n = 0, values[MAXMOVES];
    int reached = 0;
    // Depth 1 still runs the iteration of depth 3: the stop tests begin there.
    bookgenbody(startposition(), &n, values, BOOKGEN_DEPTH, 1, 0, &reached);
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(n, 7);
    // A won position stops whatever the mode: black takes the last white man.
    const position won = fromtext("B:W14:B10");
    for (const int mode : {0, 1, 2}) {
        const int best = bookgenbody(won, &n, values, mode, 60, 100, &reached);
        EXPECT_GT(best, 1900) << mode;
        EXPECT_EQ(reached, 3) << mode;
    }
    // No legal move: -2000 after the iteration of depth 3.
    const position stuck = fromtext("B:W29,30:B25");
    ASSERT_TRUE(movesof(stuck).empty());
    EXPECT_EQ(bookgenbody(stuck, &n, values, 2, 0, 0, &reached), -2000);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(reached, 3);
}

// The book's searches are the host's choice of search: each setting gives
// every move a value, and the selective search is the one in effect after.
TEST_F(Bookgen, SearchesWithTheChosenSearch) {
    const position p = fromtext("B:W18,21,22,23,24,25,26,27,28,29,31,32:B1,2,3,4,5,6,7,8,9,11,12,15");
    for (const int setting : {SELECTIVESEARCH, FULLWIDTHSEARCH}) {
        interfaceglobals.values.search = setting;
        int32_t n = -1, values[MAXMOVES];
        int reached = 0;
        const int best = bookgenbody(p, &n, values, BOOKGEN_DEPTH, 9, 0, &reached);
        EXPECT_EQ(searchsetting(), setting);
        EXPECT_EQ(n, static_cast<int>(movesof(p).size())) << setting;
        EXPECT_EQ(reached, 9) << setting;
        EXPECT_EQ(best, *std::max_element(values, values + n)) << setting;
    }
    resetsearchoptions();
}

TEST_F(Bookgen, RefusesPositionsThatCannotBe) {
    int32_t n = 5, values[MAXMOVES] = {};
    const position shared{0x1, 0x1, 0xf0000000, 0, BLACK};
    EXPECT_EQ(bookgenbody(shared, &n, values, 1, 3, 0), 0);
    EXPECT_EQ(n, 0);
    position side = startposition();
    side.color = 3;
    EXPECT_EQ(bookgenbody(side, &n, values, 1, 3, 0), 0);
    EXPECT_EQ(n, 0);
}

// ---- the builder ----

struct staterecord {
    position p;
    double budget;
    double seconds;
    int depth;
    std::vector<int> values;
};

std::map<std::vector<uint32_t>, staterecord> readstate(const std::string& file) {
    std::map<std::vector<uint32_t>, staterecord> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string tag;
        staterecord r{};
        uint32_t s[4];
        size_t n = 0;
        words >> tag >> std::hex >> s[0] >> s[1] >> s[2] >> s[3] >> std::dec >> r.p.color >> r.budget >> r.seconds >>
            r.depth >> n;
        r.p = position{s[0], s[1], s[2], s[3], r.p.color};
        for (size_t i = 0; i < n; ++i) {
            int v;
            words >> v;
            r.values.push_back(v);
        }
        out[{s[0], s[1], s[2], s[3], static_cast<uint32_t>(r.p.color)}] = r;
    }
    return out;
}

std::vector<uint32_t> keyvector(const position& p) {
    return {p.blackmen, p.blackkings, p.whitemen, p.whitekings, static_cast<uint32_t>(p.color)};
}

// The builder's tree of the state, backed up: a move is worth minus its
// successor's value where the successor was searched, else bookgen's value.
booktree backedup(const std::map<std::vector<uint32_t>, staterecord>& state) {
    booktree tree;
    for (const auto& [key, r] : state) tree.nodes[r.p] = booknode{r.p, r.budget, r.seconds, r.depth, r.values};
    tree.backup();
    return tree;
}

TEST(BookBuilder, BookHoldsTheBackedUpValuesAndResumes) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("vorn-bookbuild-" + std::to_string(getpid()));
    fs::create_directories(root);
    std::ofstream(root / "openings.txt") << "# two openings\n11-15 23-19 8-11\n9-13 22-18 10-14\n";
    const std::string common = "book build --out " + (root / "b.bin").string() + " --openings " +
                               (root / "openings.txt").string() + " --time 0.02 --othertime 0.01 --plies 3 --jobs 2";
    const testing::programoutput first = testing::runvorn(common + " --positions 20");
    ASSERT_EQ(first.status, 0) << first.out;
    const auto state = readstate((root / "b.state").string());
    ASSERT_EQ(state.size(), 20u);

    std::ifstream in(root / "b.bin", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string problem;
    ASSERT_TRUE(installbook(bytes, problem)) << problem;
    // The way to the openings and the openings' best lines come first.
    ASSERT_NE(probebook(startposition()), nullptr);
    booktree tree = backedup(state);
    for (const auto& [key, r] : state) {
        const bookentry* e = probebook(r.p);
        ASSERT_NE(e, nullptr) << positiontext(r.p);
        const int value = tree.value.at(r.p);
        EXPECT_EQ(bookvalue(e->data), value) << positiontext(r.p);
        // The stored move is one of the best.
        const std::vector<move> moves = movesof(r.p);
        const int index = bookmoveindex(e->data);
        ASSERT_LT(index, static_cast<int>(moves.size()));
        const int movevalue = tree.movevalue(r.p, static_cast<size_t>(index));
        EXPECT_EQ(movevalue, value) << positiontext(r.p);

        // Mode 3 plays the stored move; modes 1 and 2 only candidates.
        char text[BOOKSTATUSSIZE];
        int v = 0, d = 0, i = 0;
        ASSERT_TRUE(booklookup(r.p, BOOKMODE_STORED, v, d, i, text, nullptr));
        EXPECT_EQ(i, index);
        bookchoice choices[MAXMOVES];
        bookchoices(r.p, choices);
        for (uint32_t seed = 0; seed < 8; ++seed) {
            book.fixedseed = true;
            book.seed = seed;
            for (const int mode : {BOOKMODE_NEAR, BOOKMODE_BEST}) {
                ASSERT_TRUE(booklookup(r.p, mode, v, d, i, text, nullptr));
                if (choices[0].value == NOTINBOOK || i == index) continue;
                const bookchoice* c = std::find_if(choices, choices + moves.size(),
                                                   [&](const bookchoice& b) { return b.index == i; });
                ASSERT_NE(c->value, NOTINBOOK);
                if (mode == BOOKMODE_BEST) EXPECT_EQ(c->value, choices[0].value);
                else EXPECT_TRUE(c->value > choices[0].value - 10 && c->value > -30);
            }
        }
    }

    // vorn book show lists the start's moves in the lookup's order.
    const testing::programoutput shown = testing::runvorn("book show start --book " + (root / "b.bin").string());
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("successors, in the order of the book's choice:"), std::string::npos) << shown.out;

    // A search that ended short of its budget (as an early break at a
    // value of 0 would) is searched again, even with no room for new
    // positions; one with a decided value is not.
    {
        const position start = startposition();
        move elevenfifteen{};
        ASSERT_TRUE(parsemove(start, "11-15", elevenfifteen));
        const position after = aftermove(start, elevenfifteen);
        ASSERT_TRUE(state.count(keyvector(after)));
        std::ifstream saved(root / "b.state");
        std::ostringstream edited;
        for (std::string line; std::getline(saved, line);) {
            std::istringstream words(line);
            std::string tag;
            uint32_t s[4];
            int color = 0;
            words >> tag >> std::hex >> s[0] >> s[1] >> s[2] >> s[3] >> std::dec >> color;
            const std::vector<uint32_t> key{s[0], s[1], s[2], s[3], static_cast<uint32_t>(color)};
            const bool isstart = tag == "p" && key == keyvector(start);
            const bool isafter = tag == "p" && key == keyvector(after);
            if (!isstart && !isafter) {
                edited << line << "\n";
                continue;
            }
            const staterecord& r = state.at(key);
            edited << "p " << std::hex << s[0] << ' ' << s[1] << ' ' << s[2] << ' ' << s[3] << std::dec << ' ' << color
                   << ' ' << r.budget << " 0.001 " << r.depth << ' ' << r.values.size();
            for (size_t i = 0; i < r.values.size(); ++i) edited << ' ' << (isafter && i == 0 ? 1950 : r.values[i]);
            edited << "\n";
        }
        saved.close();
        std::ofstream(root / "b.state") << edited.str();
        const testing::programoutput again = testing::runvorn(common + " --positions 20");
        ASSERT_EQ(again.status, 0) << again.out;
        const auto researched = readstate((root / "b.state").string());
        EXPECT_EQ(researched.size(), 20u);
        EXPECT_GE(researched.at(keyvector(start)).seconds + 0.005, researched.at(keyvector(start)).budget);
        EXPECT_EQ(researched.at(keyvector(after)).seconds, 0.0) << "a decided search was repeated";
    }

    // A second run goes on from the state: the positions searched stay.
    const testing::programoutput second = testing::runvorn(common + " --positions 26");
    ASSERT_EQ(second.status, 0) << second.out;
    const auto grown = readstate((root / "b.state").string());
    EXPECT_EQ(grown.size(), 26u);
    for (const auto& [key, r] : state) EXPECT_TRUE(grown.count(key)) << positiontext(r.p);
    fs::remove_all(root);
    resetbook();
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The library where the build put it finds the shipped book beside it from
// any working directory; a book in the working directory comes first; Use
// Book 0 searches.
TEST(ShippedBook, FoundBesideTheLibraryUnlessTheWorkingDirectoryHasOne) {
    namespace fs = std::filesystem;
    testing::hostenvironment env;
    const fs::path logfolder = env.folder("XDG_DOCUMENTS_DIR") / "Quellwright/Vorn";
    fs::create_directories(logfolder);
    const fs::path here = env.root() / "elsewhere";
    fs::create_directories(here);
    const std::string start = positiontext(startposition());
    auto host = [&](const std::string& steps) {
        return testing::runprogram("cd '" + here.string() + "' && " + VORN_TESTHOST_PATH,
                                   std::string(VORN_SHIPPED_LIBRARY_PATH) + " command 'set hashsize 1' " + steps);
    };
    const fs::path shipped = fs::path(VORN_SHIPPED_LIBRARY_PATH).parent_path() / "engines/book.bin";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no book was built into " << shipped;

    testing::programoutput out = host("getmove '" + start + "' 1 1 0 command about");
    ASSERT_EQ(out.status, 0) << out.out;
    EXPECT_NE(out.out.find("| book"), std::string::npos) << out.out;
    EXPECT_EQ(out.out.find("\\n\\n0 moves in opening book"), std::string::npos) << out.out;
    EXPECT_NE(testing::readfile(logfolder / "vornlog.txt").find("opening book found: " + shipped.string()),
              std::string::npos);

    // A book in the working directory: the start's stored move is the last.
    const std::vector<move> moves = movesof(startposition());
    std::string problem;
    fs::create_directories(here / "engines");
    ASSERT_TRUE(writebookfile((here / "engines/book.bin").string(),
                              {{startposition(), static_cast<int>(moves.size()) - 1, 0, 1}}, problem));
    out = host("getmove '" + start + "' 1 1 0");
    // The host prints the board after the move (its side letter aside).
    EXPECT_NE(out.out.find(positiontext(aftermove(startposition(), moves.back())).substr(1) + " | book move:"),
              std::string::npos)
        << out.out;

    out = host("command 'set book 0' getmove '" + start + "' 0.05 1 0");
    EXPECT_NE(out.out.find("| depth "), std::string::npos) << out.out;
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// vorn match gives each engine its settings for the match only: the user's
// stored settings stay as they were, and a setting an engine refuses ends
// the match with the reason.
TEST(MatchSettings, EachEngineGetsItsOwnAndTheStoreIsLeftAlone) {
    namespace fs = std::filesystem;
    testing::hostenvironment env;
    testing::writefile(env.settingsfile(), "Use Book=2\nHashsize=64\n");
    testing::writefile(env.root() / "openings.txt", "11-15 23-19 8-11\n");
    const std::string library = VORN_SHIPPED_LIBRARY_PATH;
    const std::string common = "match " + library + " " + library + " --openings " +
                               (env.root() / "openings.txt").string() + " --time 0.01 --jobs 1";
    const testing::programoutput played = testing::runvorn(common + " --set1 book=3 --set2 book=0 --set2 hashsize=1");
    EXPECT_EQ(played.status, 0) << played.out;
    // The players by their libraries' file names.
    const std::string name = std::filesystem::path(library).filename().string();
    EXPECT_NE(played.out.find("A = " + name + " (book 3), B = " + name + " (book 0, hashsize 1)"),
              std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("in 2 games"), std::string::npos) << played.out;
    EXPECT_EQ(testing::readfile(env.settingsfile()), "Use Book=2\nHashsize=64\n");

    const testing::programoutput refused = testing::runvorn(common + " --set2 colour=red");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.out.find("engine B refused \"set colour red\""), std::string::npos) << refused.out;
    EXPECT_NE(testing::runvorn(common + " --set1 book").status, 0);
}

}  // namespace
}  // namespace vorn
