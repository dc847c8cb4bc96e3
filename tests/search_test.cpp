// The search: the node search's rules (repetitions, lost positions), the
// pattern generators, the root searches and the driver's decisions. Values
// come from positions decided by wins, never from the evaluation's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/captures.h"
#include "board/hashkeys.h"
#include "board/notation.h"
#include "interface/hostboard.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/search.h"
#include "search/searchoptions.h"
#include "search/searchstate.h"
#include "search/lateness.h"
#include "search/countermoves.h"
#include "search/historybound.h"
#include "search/probcut.h"
#include "cli/shotsuite.h"
#include "tests/randompositions.h"

namespace vorn {
namespace {

// The slot holding the entry of the current position, or null.
const hashentry* probeslot(const searchinfo& si, int color) {
    hashentry found;
    return probehash(si.hashkey, si.hashlock, color, found);
}

position at(const char* text) {
    position p{};
    std::string error;
    EXPECT_TRUE(parsepositiontext(text, p, error)) << text << ": " << error;
    return p;
}

std::vector<std::string> texts(const position& p, const movelist& list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(movestring(list.moves[i], p));
    return out;
}

// Every status line the search writes, in order.
struct statuslog {
    std::vector<std::string> lines;
    int32_t* raiseflag = nullptr;   // raised when a line contains raiseon
    const char* raiseon = nullptr;
    std::atomic<bool>* seen = nullptr;  // set when a line contains seenon
    const char* seenon = nullptr;
    static void listen(const char* text, void* context) {
        auto* self = static_cast<statuslog*>(context);
        self->lines.emplace_back(text);
        if (self->raiseflag && self->raiseon && std::strstr(text, self->raiseon))
            std::atomic_ref<int32_t>(*self->raiseflag).store(1);
        if (self->seen && self->seenon && std::strstr(text, self->seenon)) self->seen->store(true);
    }
};

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(initsearch(size_t{1} << 16), 0u);
        resetsearch();
        sharedsearch.hooks.listener = statuslog::listen;
        sharedsearch.hooks.listenercontext = &log;
        // VORN_TEST_THREADS runs these searches on that many threads (the
        // thread-sanitizer pass of tools/test.sh, over the tests that pin
        // no node count).
        if (const char* threads = std::getenv("VORN_TEST_THREADS")) setsearchthreads(std::atoi(threads));
    }
    void TearDown() override {
        endhelpers(true);
        setsearchthreads(1);
        sharedsearch.hooks.listener = nullptr;
        sharedsearch.hooks.listenercontext = nullptr;
        freesearch();
    }

    // A search context at the root of p.
    searchinfo rootinfo(const position& p) {
        return makesearchinfo(p, searchsetup{.playnow = &flag, .statustext = status, .searchmode = UNTIMEDSEARCH});
    }

    // The driver as getmove runs it; p becomes the position after the move.
    int drive(position& p, double seconds, int info = 0) {
        status[0] = '\0';
        return searchdriver(&sharedsearch.info, p, seconds, status, &flag, info);
    }

    statuslog log;
    int32_t flag = 0;
    char status[STATUSTEXTSIZE] = "";
};

// Called before the engine is initialised, the driver initialises it and
// searches; with nothing to initialise through it refuses.
TEST_F(Search, DriverInitialisesTheEngineWhenItMustAndRefusesWithoutAWay) {
    freesearch();
    const initialiser installed = sharedsearch.hooks.initialise;
    ASSERT_NE(installed, nullptr);
    sharedsearch.hooks.initialise = nullptr;
    position p = startposition();
    EXPECT_EQ(drive(p, 0.1), CLAIM_NONE);
    EXPECT_EQ(p, startposition());
    EXPECT_STREQ(status, "Vorn is not initialized");

    sharedsearch.hooks.initialise = [](char* progress, size_t size) {
        std::snprintf(progress, size, "initialised here");
        return initsearch(size_t{1} << 16) != 0;
    };
    ::testing::internal::CaptureStdout();
    drive(p, 0.01);
    const std::string out = ::testing::internal::GetCapturedStdout();
    sharedsearch.hooks.initialise = installed;
    EXPECT_EQ(out.rfind("\ninitializing Vorn", 0), 0u) << out;
    EXPECT_NE(p, startposition());
    EXPECT_EQ(std::string(status).rfind("depth ", 0), 0u) << status;
}

// The host's information bits: the hard limit is 2.5 times the budget, the
// budget itself with bit 2, ten times it with bit 16 (which wins over 2), and
// bit 32 empties the table before the search.
TEST_F(Search, InfoBitsSetTheHardLimitAndClearTheTable) {
    struct limitcase {
        int info;
        double times;
    };
    const limitcase limits[] = {{0, 2.5}, {INFO_NEWGAME, 2.5}, {INFO_HARDISMAXTIME, 1.0}, {INFO_HARDTENTIMES, 10.0},
                                {INFO_HARDISMAXTIME | INFO_HARDTENTIMES, 10.0}};
    for (const limitcase& c : limits) {
        position p = startposition();
        drive(p, 0.02, c.info);
        EXPECT_DOUBLE_EQ(sharedsearch.info.hardlimit, c.times * 0.02) << c.info;
    }

    auto usedslots = [] {
        size_t used = 0;
        for (size_t i = 0; i < transpositiontable.count; ++i) used += transpositiontable.entries[i].lock != 0;
        return used;
    };
    position p = startposition();
    drive(p, 0.05);
    const size_t filled = usedslots();
    ASSERT_GT(filled, 1000u);
    // With no time at all the search stops after its first iteration, which
    // stores a few entries beside what the table holds.
    p = startposition();
    drive(p, 0.0);
    const size_t kept = usedslots();
    EXPECT_GE(kept, filled) << "without bit 32 the table keeps its entries";
    p = startposition();
    drive(p, 0.0, INFO_CLEARTABLE);
    EXPECT_LT(usedslots(), 100u) << "bit 32 empties the table first";
    EXPECT_LT(usedslots(), kept / 4) << "bit 32 empties the table first";
}

TEST_F(Search, SideWithoutMovesLosesAtItsPly) {
    const position p = at("W:W5:BK1");  // the white man on 5 is blocked by the king on 1
    searchinfo si = rootinfo(p);
    si.ply = 1;
    uint32_t killer = 0;
    int best = NOHASHMOVE;
    EXPECT_EQ(searchnode(&si, p, 8, 0, &killer, &best, 0, 0, 0), -1999);
    si.ply = 3;
    EXPECT_EQ(searchnode(&si, p, 8, 0, &killer, &best, 0, 0, 0), -1997);
}

TEST_F(Search, RepetitionNeedsKingsOnBothSidesAndStopsAtIrreversibleMoves) {
    // Black to move wins at once by 6x15, so any value but 0 means no
    // repetition was found.
    struct repcase {
        const char* what;
        const char* fen;
        int keyat;        // history entry holding this node's key
        int irreversible; // history entry marked irreversible, or -1
        bool repeats;
    };
    const repcase cases[] = {
        {"two plies back", "B:WK10:BK6", 10, -1, true},
        {"four plies back", "B:WK10:BK6", 8, -1, true},
        {"in the game part of the history", "B:WK10:BK6", 2, -1, true},
        {"behind an irreversible entry", "B:WK10:BK6", 8, 10, false},
        {"the repeated entry itself irreversible", "B:WK10:BK6", 10, 10, false},
        {"irreversible entry of the other side does not count", "B:WK10:BK6", 8, 9, true},
        {"other side to move", "B:WK10:BK6", 9, -1, false},
        {"only black has kings", "B:W10:BK6", 10, -1, false},
        {"only white has kings", "W:WK6:B10", 10, -1, false},
    };
    for (const repcase& c : cases) {
        resetsearch();
        const position p = at(c.fen);
        searchinfo si = rootinfo(p);
        si.ply = 2;  // this node is history entry 12
        for (int i = 0; i <= 12; ++i) si.gamehistory[i] = gamehistoryentry{0x1000u + static_cast<uint32_t>(i), 0};
        si.gamehistory[c.keyat].key = si.hashkey;
        if (c.irreversible >= 0) si.gamehistory[c.irreversible].irreversible = 1;
        uint32_t killer = 0;
        int best = NOHASHMOVE;
        const int v = searchnode(&si, p, 8, 0, &killer, &best, 0, 0, 0);
        if (c.repeats) {
            EXPECT_EQ(v, 0) << c.what;
        } else {
            EXPECT_GT(v, 1900) << c.what;
        }
    }
}

TEST_F(Search, InterruptedSearchReturnsZeroAndStoresNothing) {
    const position p = startposition();
    searchinfo si = rootinfo(p);
    si.ply = 1;
    flag = 1;
    uint32_t killer = 0;
    int best = NOHASHMOVE;
    EXPECT_EQ(searchnode(&si, p, 40, 0, &killer, &best, 0, 0, 0), 0);
    EXPECT_EQ(probeslot(si, p.color), nullptr);
    movelist root;
    orderedmoves(p, root);
    const movelist before = root;
    move out{};
    EXPECT_EQ(firstlevel(&si, p, root, 12, -1, 0, out), 0);
    EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0);
}

TEST_F(Search, ShotMovesFindTheBentDouble) {
    // Black men on 15, 10 and 6, white men on 23 and 22: 15-18 gives a man
    // for a double jump, unless the landing square 26 is taken.
    movelist list;
    position p = at("B:W22,23:B6,10,15");
    ASSERT_EQ(shotmoves(p, list), 1);
    EXPECT_EQ(movestring(list.moves[0], p), "15-18");
    p.whitemen |= 1u << squarebit(26);
    EXPECT_EQ(shotmoves(p, list), 0);
    // The same for white under the half-turn of the board.
    const position q = mirrored(at("B:W22,23:B6,10,15"));
    ASSERT_EQ(shotmoves(q, list), 1);
    EXPECT_EQ(movestring(list.moves[0], q), "18-15");
}

TEST_F(Search, ShotMovesSideAndStraightDoubles) {
    // Each position holds one shot pattern for the step named; the side
    // doubles are never proposed from a few start squares.
    struct shotcase {
        const char* what;
        const char* fen;
        const char* step;
        bool proposed;
    };
    const shotcase cases[] = {
        // 4-8 11x4, then 2x11 over 7 and on over 15 to 18, or over 16 to 20.
        {"side far from 4", "B:W7,11,15:B2,4", "4-8", true},
        {"side near never from 4", "B:W7,11,16:B2,4", "4-8", false},
        {"side near from 3", "B:W6,10,15:B1,3", "3-7", true},
        {"side near never from 12", "B:W15,19,24:B10,12", "12-16", false},
        {"side far from 5", "B:W10,14,18:B5,7", "5-9", true},
        {"side near never from 5", "B:W10,14,17:B5,7", "5-9", false},
        {"side near never from 13", "B:W18,22,25:B13,15", "13-17", false},
        {"side near from 14", "B:W19,23,26:B14,16", "14-18", true},
        {"white side far from 20", "W:W18,20:B7,11,15", "20-16", true},
        {"white side near never from 20", "W:W18,20:B8,11,15", "20-16", false},
        {"white side near never from 28", "W:W26,28:B16,19,23", "28-24", false},
        {"white side far from 21", "W:W21,23:B10,14,18", "21-17", true},
        {"white side near never from 21", "W:W21,23:B9,14,18", "21-17", false},
        {"white side far never from 30", "W:W30,32:B19,23,27", "30-26", false},
        {"white side near never from 30", "W:W30,32:B18,23,27", "30-26", false},
        {"white side far never from 29", "W:W29,31:B18,22,26", "29-25", false},
        {"white side near never from 29", "W:W29,31:B17,22,26", "29-25", false},
        {"white side near from 26", "W:W26,28:B15,19,24", "26-23", true},
        {"white side far from 32", "W:W30,32:B18,23,26", "32-27", true},
        // 15-19 24x15, 11x18x25; a man on 23 could take 23x16 instead
        // unless 16 is filled (27 keeps the bent double out).
        {"straight double", "B:W22,24:B8,11,15", "15-19", true},
        {"straight double with another capture open", "B:W22,23,24,27:B8,11,15", "15-19", false},
        {"straight double with the other capture closed", "B:W22,23,24,27:B8,11,15,16", "15-19", true},
    };
    for (const shotcase& c : cases) {
        const position p = at(c.fen);
        movelist list;
        const std::vector<std::string> steps = texts(p, list, shotmoves(p, list));
        const bool found = std::find(steps.begin(), steps.end(), c.step) != steps.end();
        EXPECT_EQ(found, c.proposed) << c.what;
    }
}

TEST_F(Search, QuiescenceTriesShotsAndCaptureSearchStopsAboveAlpha) {
    // Nothing to try: -2000, so the node keeps its static value.
    {
        const position p = startposition();
        searchinfo si = rootinfo(p);
        EXPECT_EQ(quiescence(&si, p, 0, 1), -WINSCORE);
        EXPECT_EQ(si.nodes, 1u);
    }
    // 11-15 18x11 7x16x23 takes both white men: lost for white at ply 3.
    {
        const position p = at("B:W18,19:B2,7,10,11");
        movelist list;
        ASSERT_EQ(texts(p, list, shotmoves(p, list)), std::vector<std::string>{"11-15"});
        searchinfo si = rootinfo(p);
        EXPECT_EQ(quiescence(&si, p, 0, 1), 1997);
        EXPECT_EQ(si.ply, 0);
        EXPECT_EQ(si.hashkey, rootinfo(p).hashkey);
    }
    // 10x19 and 11x18 both take the last piece (1999 at the root); the
    // first one above alpha ends the search.
    struct capturecase {
        int alpha;
        uint32_t nodes;  // the root and the children searched
    };
    const capturecase cases[] = {{0, 2}, {1998, 2}, {1999, 3}};
    const position p = at("B:W15:B10,11");
    for (const capturecase& c : cases) {
        searchinfo si = rootinfo(p);
        EXPECT_EQ(capturesearch(&si, p, c.alpha, c.alpha + 1), 1999) << c.alpha;
        EXPECT_EQ(si.nodes, c.nodes) << c.alpha;
        EXPECT_EQ(si.ply, 0);
    }
}

TEST_F(Search, ThreatMovesNeedTheEscapeClosedOrCovered) {
    movelist list;
    // 11-15 or 11-16 attacks the man on 19, which can step away to the
    // square the other step leaves open.
    position p = at("B:W19:B10,11");
    EXPECT_EQ(texts(p, list, threatmoves(p, list)), std::vector<std::string>{});
    // With a man on 12 both escape squares are covered.
    p = at("B:W19:B10,11,12");
    EXPECT_EQ(texts(p, list, threatmoves(p, list)), (std::vector<std::string>{"11-15", "11-16"}));
    // A king stepping backward to fork two men.
    p = at("B:W10,11:BK19");
    EXPECT_EQ(texts(p, list, threatmoves(p, list)), std::vector<std::string>{"19-15"});
}

TEST_F(Search, SafeMovesCountStepsThatHangNothing) {
    struct safecase {
        const char* fen;
        int safe;
    };
    const safecase cases[] = {
        {"B:W32:B1", 2},           // nothing near
        {"B:W18:B11", 1},          // 11-15 walks into 18x11; 11-16 is safe
        {"B:W19:B10", 1},          // 10-15 walks into 19x10; 10-14 is safe
        {"B:W19:B11", 0},          // 19 jumps either step, landing on 10 or 12
        {"B:W19:B10,11,12", 3},    // 10 and 12 fill those landings: both steps of 11 and 10-14
        {"B:W18:B11,15", 1},       // 11-16 opens 18x11 over 15; 15-19 is safe
        {"B:W29:B28", 1},          // 28-32 crowns: nothing stands beyond the far row
    };
    for (const safecase& c : cases) EXPECT_EQ(safemoves(at(c.fen)), c.safe) << c.fen;
}

// The safe steps counted one man and one step at a time on (column, row)
// coordinates: the reference the set-wise count must agree with.
int safestepsonebyone(const position& p) {
    const bool black = p.color == BLACK;
    const uint32_t own = black ? p.blackmen : p.whitemen;
    const uint32_t enemymen = black ? p.whitemen : p.blackmen;
    const uint32_t ownpieces = black ? blackpieces(p) : whitepieces(p);
    const uint32_t occ = occupied(p);
    const int f = black ? 1 : -1;
    auto at = [](int x, int y) { return (x < 0 || x > 7 || y < 0 || y > 7) ? -1 : 4 * y + x / 2; };
    auto has = [](uint32_t set, int bit) { return bit >= 0 && ((set >> bit) & 1); };
    int count = 0;
    for (uint32_t s = own; s; s &= s - 1) {
        const int from = bitindex(s);
        const int y = from / 4;
        const int x = 2 * (from % 4) + (y & 1);
        for (int h = -1; h <= 1; h += 2) {
            const int to = at(x + h, y + f);
            if (to < 0 || has(occ, to)) continue;
            const uint32_t after = (occ & ~(1u << from)) | (1u << to);
            const uint32_t ownafter = (ownpieces & ~(1u << from)) | (1u << to);
            if (has(enemymen, at(x + 2 * h, y + 2 * f))) continue;  // jumps the man, lands on its old square
            if (has(enemymen, at(x, y + 2 * f))) {                  // jumps it from the side when behind is free
                const int behind = at(x + 2 * h, y);
                if (behind >= 0 && !has(after, behind)) continue;
            }
            // the piece beside the new square lost its cover
            if (has(ownafter, at(x - h, y + f)) && has(enemymen, at(x - 2 * h, y + 2 * f))) continue;
            ++count;
        }
    }
    return count;
}

TEST_F(Search, SafeMovesAgreeWithTheStepByStepCount) {
    std::vector<position> positions = testing::randomgamepositions(300, 11);
    for (const position& p : testing::randomplacements(20000, 12)) {
        // Men only, as the search asks; the placements bring crowded boards.
        position menonly = p;
        menonly.blackkings = menonly.whitekings = 0;
        positions.push_back(menonly);
    }
    int checked = 0;
    for (const position& p : positions) {
        if (p.blackkings | p.whitekings) continue;
        ASSERT_EQ(safemoves(p), safestepsonebyone(p)) << positiontext(p);
        ASSERT_EQ(safemoves(mirrored(p)), safemoves(p)) << positiontext(p);
        ++checked;
    }
    EXPECT_GT(checked, 20000);
}

TEST_F(Search, FirstLevelMovesTheFailHighToTheFront) {
    // Only 15x31 takes both white men.
    const position p = at("B:W19,27:B16,K15,K32");
    movelist list;
    ASSERT_EQ(orderedmoves(p, list), 3);
    int win = 0;
    while (movestring(list.moves[win], p) != "15x31") ++win;
    std::swap(list.moves[win], list.moves[2]);  // the win goes last
    const std::vector<std::string> order = texts(p, list, 3);
    searchinfo si = rootinfo(p);
    move best{};
    EXPECT_EQ(firstlevel(&si, p, list, 4, 999, 1000, best), 1999);
    EXPECT_EQ(movestring(best, p), "15x31");
    EXPECT_EQ(texts(p, list, 3), (std::vector<std::string>{order[2], order[0], order[1]}));
    const hashentry* e = probeslot(si, p.color);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(entryupper(e->data));

    // Nothing fails high and nothing beats alpha: the first move is the
    // output, the list keeps its order and the root entry is an upper bound
    // naming that move's index in the generated list.
    resetsearch();
    si = rootinfo(p);
    EXPECT_EQ(firstlevel(&si, p, list, 4, 1999, 2000, best), 1999);
    EXPECT_EQ(movestring(best, p), order[2]);
    EXPECT_EQ(texts(p, list, 3), (std::vector<std::string>{order[2], order[0], order[1]}));
    e = probeslot(si, p.color);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(entryupper(e->data));
    movelist generated;
    legalmoves(p, generated);
    EXPECT_EQ(generated.moves[entrybest(e->data)], best);

    resetsearch();
    movelist empty{};
    EXPECT_EQ(firstlevel(&si, p, empty, 4, -1, 0, best), -2000);
    EXPECT_EQ(probeslot(si, p.color), nullptr);
}

TEST_F(Search, MtdProbesCloseInOnTheValue) {
    const position p = at("B:WK10:BK6");  // 6x15 takes the last piece: worth 1999
    movelist list;
    orderedmoves(p, list);
    searchinfo si = rootinfo(p);
    move best{};
    auto valuetexts = [this] {
        std::vector<std::string> out;
        for (const std::string& line : log.lines) {
            const size_t from = line.find("value");
            out.push_back(line.substr(from, line.find(' ', from) - from));
        }
        return out;
    };
    EXPECT_EQ(mtdsearch(&si, p, list, 0, 4, best), 1999);
    // beta 0 fails high, beta 2000 (one above the lower bound) fails low.
    EXPECT_EQ(valuetexts(), (std::vector<std::string>{"value>-1", "value<2000", "value=1999"}));
    EXPECT_EQ(movestring(best, p), "6x15");
    EXPECT_EQ(log.lines.back().substr(log.lines.back().find("pv ")), "pv  6x15 ");

    // An estimate of -2000 probes first with beta -1999.
    log.lines.clear();
    resetsearch();
    si = rootinfo(p);
    EXPECT_EQ(mtdsearch(&si, p, list, -2000, 4, best), 1999);
    EXPECT_EQ(valuetexts(), (std::vector<std::string>{"value>-2000", "value<2000", "value=1999"}));

    // A lost root: one probe, -2000.
    log.lines.clear();
    const position lost = at("B:W8,11,K30:BK4");
    movelist none;
    EXPECT_EQ(orderedmoves(lost, none), 0);
    EXPECT_EQ(rootcount(none), 0);
    si = rootinfo(lost);
    EXPECT_EQ(mtdsearch(&si, lost, none, 0, 4, best), -2000);
    EXPECT_EQ(valuetexts(), (std::vector<std::string>{"value<0", "value=-2000"}));
}

TEST_F(Search, OrderedMovesSortsCapturesByMaterial) {
    const position p = at("B:W19,27:B16,K15,K32");
    movelist list;
    const int n = orderedmoves(p, list);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(movestring(list.moves[0], p), "15x31");  // two men
    for (int i = 0; i < n; ++i) EXPECT_TRUE(iscapture(list.moves[i], p.color));
    for (int i = 1; i < n; ++i) EXPECT_GE(list.values[i - 1], list.values[i]);
    EXPECT_TRUE(ismovezero(list.moves[n]));
    EXPECT_EQ(rootcount(list), n);
}

TEST_F(Search, PvTextWalksTheTableAndRestoresTheContext) {
    const position p = startposition();
    searchinfo si = rootinfo(p);
    char pv[PVTEXTSIZE];
    pvtext(&si, p, pv);
    EXPECT_STREQ(pv, "pv ");
    movelist list;
    orderedmoves(p, list);
    move best{};
    mtdsearch(&si, p, list, 0, 28, best);
    const searchinfo before = si;
    pvtext(&si, p, pv);
    EXPECT_EQ(si.hashkey, before.hashkey);
    EXPECT_EQ(si.hashlock, before.hashlock);
    EXPECT_EQ(std::memcmp(&si.counts, &before.counts, sizeof si.counts), 0);
    const std::string text = pv;
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.size() % 6, 3u);  // "pv " and moves of 5 characters and a space
    char first[MOVETEXTSIZE];
    movetext(best, p, first);
    EXPECT_EQ(text.substr(3, 5), first);
    EXPECT_TRUE(entrypv(probeslot(si, p.color)->data));
}

TEST_F(Search, TacticalShotsAreFound) {
    struct shot {
        const char* what;
        const char* fen;
        const char* move;
    };
    // Each gives a man so that one capture takes every white piece:
    // 11-15 18x11 7x16x23, and 15-19 24x15 11x18x25.
    const shot shots[] = {
        {"bent double", "B:W18,19:B2,7,10,11", "11-15"},
        {"straight double", "B:W22,24:B8,11,15", "15-19"},
    };
    for (const shot& s : shots) {
        for (int mirror = 0; mirror < 2; ++mirror) {
            resetsearch();
            position p = at(s.fen);
            if (mirror) p = mirrored(p);
            searchinfo si = rootinfo(p);
            move best{};
            const int v = fixeddepthsearch(&si, p, 5, best);
            std::string want = s.move;
            if (mirror) {
                const int from = 33 - std::stoi(want.substr(0, 2));
                const int to = 33 - std::stoi(want.substr(3));
                want = std::to_string(from) + "-" + std::to_string(to);
            }
            EXPECT_EQ(movestring(best, p), want) << s.what << (mirror ? " (white)" : "");
            EXPECT_GT(v, 1900) << s.what;
        }
    }
}

TEST_F(Search, ForcedRootNeedsOneCaptureOrTwoThatMeet) {
    EXPECT_TRUE(forcedroot(at("B:WK10,K30:BK6")));     // one capture
    EXPECT_FALSE(forcedroot(at("B:W5:BK6")));          // no capture
    // 9x18 and 10x17 both lead through three single captures to one position.
    EXPECT_TRUE(forcedroot(at("B:W14,21,23,27:B4,5,7,8,9,10,28,K29")));
    EXPECT_FALSE(forcedroot(at("W:W22,23:B6,10,18")));  // 22x15 and 23x14 go apart
}

TEST_F(Search, ForcedCaptureSearchesOneIterationAndClaimsNothing) {
    // A forced root counts as value 0 whatever the iteration found: even a
    // capture that takes the last piece (searched as 1999) claims nothing.
    struct forcedcase {
        const char* what;
        const char* fen;
        const char* after;
    };
    const forcedcase cases[] = {
        {"one capture", "B:WK10,K30:BK6", "W:WK30:BK15"},
        {"one capture that wins", "B:WK10:BK6", nullptr},
        {"two captures that meet", "B:W14,21,23,27:B4,5,7,8,9,10,28,K29", nullptr},
    };
    for (const forcedcase& c : cases) {
        resetsearch();
        log.lines.clear();
        position p = at(c.fen);
        EXPECT_EQ(drive(p, 30), CLAIM_NONE) << c.what;
        if (c.after) {
            EXPECT_EQ(positiontext(p), c.after) << c.what;
        }
        EXPECT_EQ(std::string(status).rfind("depth 1/", 0), 0u) << c.what << ": " << status;
        ASSERT_FALSE(log.lines.empty()) << c.what;
        for (const std::string& line : log.lines) EXPECT_EQ(line.rfind("depth 1/", 0), 0u) << c.what << ": " << line;
    }
    position p = at("B:WK10:BK6");
    drive(p, 30);
    EXPECT_NE(std::strstr(status, "value=1999"), nullptr) << status;
}

TEST_F(Search, FoundWinStopsTheDeepeningAndIsClaimed) {
    position p = at("B:W15:B10,11");  // either capture takes the last piece
    EXPECT_EQ(drive(p, 30), CLAIM_WIN);
    EXPECT_EQ(whitepieces(p), 0u);
    EXPECT_EQ(std::string(status).rfind("depth 1/", 0), 0u) << status;
    EXPECT_NE(std::strstr(status, " Vorn claims a win"), nullptr);
}

TEST_F(Search, Claims) {
    // The only move 4-8 loses the last man.
    position p = at("B:WK11:B4");
    EXPECT_EQ(drive(p, 1), CLAIM_LOSS);
    EXPECT_NE(std::strstr(status, " Vorn claims a loss"), nullptr);

    // A forced capture into a position the game has seen, kings on both sides.
    resetsearch();
    const position after = at("W:WK30:BK15");
    uint32_t key, lock;
    hashposition(after, key, lock);
    sharedsearch.gamehistory[4] = gamehistoryentry{key, 0};
    p = at("B:WK10,K30:BK6");
    EXPECT_EQ(drive(p, 1), CLAIM_DRAW);
    EXPECT_NE(std::strstr(status, " Vorn claims repetition draw"), nullptr);
    // Without kings on both sides no repetition is claimed.
    resetsearch();
    hashposition(at("W:W30:BK15"), key, lock);
    sharedsearch.gamehistory[4] = gamehistoryentry{key, 0};
    p = at("B:WK10,30:BK6");
    EXPECT_EQ(drive(p, 1), CLAIM_NONE);

    // No legal move: the game is lost, not drawn, even with kings on both
    // sides; the board stays as it was and the other side is to move.
    resetsearch();
    p = at("B:W8,11,K30:BK4");
    EXPECT_EQ(drive(p, 1), CLAIM_LOSS);
    EXPECT_EQ(positiontext(p), "W:W8,11,K30:BK4");
}

TEST_F(Search, InterruptPlaysThePreviousIterationsMove) {
    position p = startposition();
    log.raiseflag = &flag;
    log.raiseon = "depth 5/";  // during the first probe of iteration 5
    drive(p, 200);
    // The last line of iteration 3 names its move and value.
    std::string last3;
    for (const std::string& line : log.lines) {
        if (line.rfind("depth 3/", 0) == 0) last3 = line;
    }
    ASSERT_FALSE(last3.empty());
    const size_t v = last3.find("value=");
    ASSERT_NE(v, std::string::npos);
    const std::string value = last3.substr(v + 6, last3.find(' ', v) - v - 6);
    const std::string pvmove = last3.substr(last3.find("pv ") + 3, 5);
    EXPECT_EQ(std::string(status), "interrupt: best " + pvmove + " value " + value);
    move played{};
    ASSERT_TRUE(parsemove(startposition(), pvmove.substr(pvmove[0] == ' ' ? 1 : 0), played));
    EXPECT_EQ(p, aftermove(startposition(), played));
}

// Helpers (VORN_TEST_THREADS) held at their first step until the calling
// thread has ended its first iteration alone, or the search stops: their
// deeper searches, in the shared table, could otherwise answer that
// iteration, which then no longer shows what a shallow search prefers.
std::atomic<bool> firstiterationended{false};
void holduntilfirstiterationended(int) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!firstiterationended.load() && !helpersstopping() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A flag raised as an iteration ends with a decided value: the driver plays
// the previous iteration's move, and so must claim by that iteration's
// value, not by the win found by the one it dropped. Here depth 1 prefers
// 2-7, depth 3 finds the win 2-6.
TEST_F(Search, AnInterruptKeepsTheMoveAndTheValueOfOneIteration) {
    position p = at("B:W14:BK2");
    log.raiseflag = &flag;
    log.raiseon = "value=19";
    firstiterationended.store(false);
    log.seen = &firstiterationended;
    log.seenon = "value=";  // the line that ends an iteration
    sethelperwindowhook(holduntilfirstiterationended);
    const int result = drive(p, 200);
    sethelperwindowhook(nullptr);
    std::string last1;
    for (const std::string& line : log.lines) {
        if (line.rfind("depth 1/", 0) == 0) last1 = line;
    }
    ASSERT_NE(last1.find("value=28 "), std::string::npos) << last1;
    ASSERT_NE(last1.find("pv  2- 7 "), std::string::npos) << last1;
    EXPECT_EQ(positiontext(p), "W:W14:BK7");
    EXPECT_EQ(result, CLAIM_NONE) << status;
    EXPECT_EQ(std::strstr(status, "claims"), nullptr) << status;
}

TEST_F(Search, InterruptInTheFirstIterationStillPlaysALegalMove) {
    position p = startposition();
    log.raiseflag = &flag;
    log.raiseon = "depth 1/";
    drive(p, 200);
    movelist list;
    const int n = legalmoves(startposition(), list);
    bool legal = false;
    for (int i = 0; i < n; ++i) legal |= p == aftermove(startposition(), list.moves[i]);
    EXPECT_TRUE(legal) << positiontext(p);
}

TEST_F(Search, NewGameClearsAllButTheLastHistoryEntry) {
    position p = startposition();
    drive(p, 0.01);
    const gamehistoryentry last = sharedsearch.gamehistory[10];
    EXPECT_NE(last.key, 0u);
    EXPECT_NE(sharedsearch.gamehistory[9].key, 0u);  // the root before the move
    position q = at("B:WK10,K30:BK6");
    drive(q, 0.01, INFO_NEWGAME);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sharedsearch.gamehistory[i].key, 0u) << i;
    EXPECT_EQ(sharedsearch.gamehistory[9].key, last.key);  // the previous game's last position
    uint32_t key, lock;
    hashposition(q, key, lock);
    EXPECT_EQ(sharedsearch.gamehistory[10].key, key);
}

TEST_F(Search, AllScoresModeShowsEveryMoveAndClaimsNoWin) {
    position p = at("B:W19,27:B16,K15,K32");
    EXPECT_EQ(drive(p, 0.05, INFO_ALLSCORES), CLAIM_NONE);
    EXPECT_EQ(whitepieces(p), 0u);  // the win sorts first
    const std::string line = status;
    EXPECT_EQ(line.rfind("d", 0), 0u) << line;
    for (const char* m : {"15x31: ", "16x23: ", "32x23: "}) EXPECT_NE(line.find(m), std::string::npos) << m;
}

// The search chosen for one test, and the default one again after it.
struct searchchoiceguard {
    explicit searchchoiceguard(int setting) { choosesearch(setting); }
    ~searchchoiceguard() { resetsearchoptions(); }
    searchchoiceguard(const searchchoiceguard&) = delete;
    searchchoiceguard& operator=(const searchchoiceguard&) = delete;
};

TEST_F(Search, TheSearchChoiceKeepsToItsRange) {
    searchchoiceguard guard(SELECTIVESEARCH);
    EXPECT_EQ(searchsetting(), SELECTIVESEARCH);
    for (int bad : {-1, 2, 99}) EXPECT_EQ(choosesearch(bad), SELECTIVESEARCH) << bad;
    EXPECT_EQ(choosesearch(FULLWIDTHSEARCH), FULLWIDTHSEARCH);
    choosesearch(SELECTIVESEARCH);
    resetsearchoptions();
    EXPECT_EQ(searchsetting(), FULLWIDTHSEARCH);
}

// A late quiet move loses depth; the moves that change the tactics lose none.
TEST_F(Search, LateMoveReductionsSpareTheTacticalMoves) {
    struct reductioncase {
        const char* what;
        const char* fen;
        const char* step;
        int order;     // the move's place in its node's order
        int adjusted;  // the node's depth, quarter plies
        bool capture, threat;
        bool reduced;
    };
    const reductioncase cases[] = {
        {"a quiet step late in a deep node", "B:W29,30,31,32:B1,2,3,4", "1-5", 6, 40, false, false, true},
        {"the first moves", "B:W29,30,31,32:B1,2,3,4", "1-5", FULLDEPTHMOVES - 1, 40, false, false, false},
        {"a shallow node", "B:W29,30,31,32:B1,2,3,4", "1-5", 6, REDUCTIONMINDEPTH - 1, false, false, false},
        {"a node that must capture", "B:W29,30,31,32:B1,2,3,4", "1-5", 6, 40, true, false, false},
        {"a node under threat", "B:W29,30,31,32:B1,2,3,4", "1-5", 6, 40, false, true, false},
        {"a man's step onto the crowning row", "B:W5:B1,27", "27-31", 6, 40, false, false, false},
        {"a step that leaves the opponent a capture", "B:W20,29:B1,11", "11-16", 6, 40, false, false, false},
        {"a step that threatens a capture", "B:W18,29:B1,9,10", "10-14", 6, 40, false, false, false},
        {"a white step late in a deep node", "W:W29,30,31,32:B1,2,3,4", "32-28", 6, 40, false, false, true},
        {"a white step onto the crowning row", "W:W6,30:B28", "6-1", 6, 40, false, false, false},
    };
    for (const reductioncase& c : cases) {
        const position p = at(c.fen);
        move m{};
        ASSERT_TRUE(parsemove(p, c.step, m)) << c.what;
        const int r = latemovereduction(p, m, c.order, c.adjusted, c.capture, c.threat);
        EXPECT_EQ(r > 0, c.reduced) << c.what << ": " << r;
        EXPECT_GE(c.adjusted - 4 - r, r > 0 ? REDUCEDCHILDMINDEPTH : 0) << c.what;
    }
}

// The later the move and the deeper the node, the more depth it loses; a
// reduced child keeps some depth whatever the table says.
TEST_F(Search, ReductionsGrowWithTheOrderAndTheDepth) {
    const auto& q = lateness::REDUCTIONS.quarters;
    for (int d = 0; d < REDUCTIONPLIES; ++d) {
        for (int i = 0; i < MAXMOVES; ++i) {
            if (i < FULLDEPTHMOVES) {
                EXPECT_EQ(q[d][i], 0) << d << " " << i;
            }
            if (i + 1 < MAXMOVES) {
                EXPECT_LE(q[d][i], q[d][i + 1]) << d << " " << i;
            }
            if (d + 1 < REDUCTIONPLIES) {
                EXPECT_LE(q[d][i], q[d + 1][i]) << d << " " << i;
            }
        }
    }
    EXPECT_GT(q[REDUCTIONPLIES - 1][MAXMOVES - 1], q[REDUCTIONMINDEPTH / 4][FULLDEPTHMOVES]);
    const position p = at("B:W29,30,31,32:B1,2,3,4");
    move m{};
    ASSERT_TRUE(parsemove(p, "1-5", m));
    for (int adjusted = REDUCTIONMINDEPTH; adjusted < 60; ++adjusted) {
        const int r = latemovereduction(p, m, MAXMOVES - 1, adjusted, false, false);
        EXPECT_GE(adjusted - 4 - r, REDUCEDCHILDMINDEPTH) << adjusted;
    }
}

// How sure the node's order is changes a reduction: a node on the principal
// variation, a move the history favours and the counter move lose less, a
// move that never refuted a window more, and the child keeps its least
// depth.
TEST_F(Search, TheOrderingAdjustsAReduction) {
    const position p = at("B:W29,30,31,32:B1,2,3,4");
    move m{};
    ASSERT_TRUE(parsemove(p, "1-5", m));
    move other{};
    ASSERT_TRUE(parsemove(p, "2-6", other));
    const uint32_t counter = signature(m, p.color);
    // The history counts a move by its from and to squares.
    const auto credit = [](historytable& h, const position& at, const move& step) {
        const uint32_t sig = signature(step, at.color);
        const uint32_t from = sig & (at.color == BLACK ? blackpieces(at) : whitepieces(at));
        h.total = 1000;
        h.counts[bitindex(from)][bitindex(sig & ~from)] = 500;
    };
    historytable favoured{};
    credit(favoured, p, m);
    historytable unknown{};
    unknown.total = 1000;
    historytable silent{};  // too little credit for the history to count
    struct adjustmentcase {
        const char* what;
        const historytable* history;
        int reduction, adjusted;
        orderhints hints;
        int expected;
    };
    const adjustmentcase cases[] = {
        {"no reduction stays none", &favoured, 0, 40, {}, 0},
        {"a silent history changes nothing", &silent, 8, 40, {}, 8},
        {"a favoured move", &favoured, 8, 40, {}, 8 - GOODHISTORYCUT},
        {"a move that never refuted", &unknown, 8, 40, {}, 8 + NOHISTORYEXTRA},
        {"on the principal variation", &silent, 8, 40, {.pv = true}, 8 - PVREDUCTIONCUT},
        {"the counter move", &silent, 8, 40, {.countermove = counter}, 8 - COUNTERMOVECUT},
        {"both, never below none", &favoured, 6, 40, {.pv = true}, 0},
        {"the child keeps its least depth", &unknown, 8, 14, {}, 14 - 4 - REDUCEDCHILDMINDEPTH},
    };
    for (const adjustmentcase& c : cases) {
        EXPECT_EQ(orderedreduction(c.reduction, *c.history, p, m, c.hints, c.adjusted), c.expected) << c.what;
    }
    // Another move than the counter move is not spared.
    EXPECT_EQ(orderedreduction(8, silent, p, other, orderhints{.countermove = counter}, 40), 8);
    // The other colour's move finds its own from-to pair.
    const position w = mirrored(p);
    move wm{};
    ASSERT_TRUE(parsemove(w, "32-28", wm));
    historytable whitefavoured{};
    credit(whitefavoured, w, wm);
    EXPECT_EQ(orderedreduction(8, whitefavoured, w, wm, orderhints{}, 40), 8 - GOODHISTORYCUT);
}

// A node for either side's cut-off test, and whether the test applies.
struct probcutcase {
    const char* what;
    int adjusted, value, beta;
    bool capture, threat, pv, dbflag;
    bool applies;
};

// The shallower search's cut-off is tried only at deep quiet nodes off the
// principal variation whose static value lies far above the bound.
TEST_F(Search, TheCutOffTestKeepsToQuietNodesFarAboveTheBound) {
    constexpr int FAR = PROBCUTMARGIN + 1;
    const probcutcase cases[] = {
        {"a deep quiet node far above", PROBCUTMINDEPTH, FAR, 0, false, false, false, false, true},
        {"a shallow node", PROBCUTMINDEPTH - 1, FAR, 0, false, false, false, false, false},
        {"only just above", PROBCUTMINDEPTH, PROBCUTMARGIN, 0, false, false, false, false, false},
        {"no static value", PROBCUTMINDEPTH, WINSCORE, 0, false, false, false, false, false},
        {"a capture pending", PROBCUTMINDEPTH, FAR, 0, true, false, false, false, false},
        {"under a threat", PROBCUTMINDEPTH, FAR, 0, false, true, false, false, false},
        {"on the principal variation", PROBCUTMINDEPTH, FAR, 0, false, false, true, false, false},
        {"in the databases", PROBCUTMINDEPTH, FAR, 0, false, false, false, true, false},
        {"a bound near the win scores", PROBCUTMINDEPTH, 1200, PROBCUTMAXBOUND + 1, false, false, false, false, false},
        {"a bound near the loss scores", PROBCUTMINDEPTH, 0, -PROBCUTMAXBOUND - 1, false, false, false, false, false},
    };
    for (const probcutcase& c : cases) {
        EXPECT_EQ(probcutapplies(c.adjusted, c.value, c.beta, c.capture, c.threat, c.pv, c.dbflag), c.applies)
            << c.what;
    }
}

// The low side's test is tried only at deep quiet nodes off the principal
// variation whose static value lies far below the bound.
TEST_F(Search, TheLowCutOffTestKeepsToQuietNodesFarBelowTheBound) {
    constexpr int FAR = -PROBCUTLOWMARGIN - 1;
    const probcutcase cases[] = {
        {"a deep quiet node far below", PROBCUTMINDEPTH, FAR, 0, false, false, false, false, true},
        {"a shallow node", PROBCUTMINDEPTH - 1, FAR, 0, false, false, false, false, false},
        {"only just below", PROBCUTMINDEPTH, -PROBCUTLOWMARGIN, 0, false, false, false, false, false},
        {"far above", PROBCUTMINDEPTH, PROBCUTLOWMARGIN + 1, 0, false, false, false, false, false},
        {"no static value", PROBCUTMINDEPTH, WINSCORE, 0, false, false, false, false, false},
        {"a capture pending", PROBCUTMINDEPTH, FAR, 0, true, false, false, false, false},
        {"under a threat", PROBCUTMINDEPTH, FAR, 0, false, true, false, false, false},
        {"on the principal variation", PROBCUTMINDEPTH, FAR, 0, false, false, true, false, false},
        {"in the databases", PROBCUTMINDEPTH, FAR, 0, false, false, false, true, false},
        {"a bound near the loss scores", PROBCUTMINDEPTH, -1200, -PROBCUTMAXBOUND - 1, false, false, false, false,
         false},
    };
    for (const probcutcase& c : cases) {
        EXPECT_EQ(probcutlowapplies(c.adjusted, c.value, c.beta, c.capture, c.threat, c.pv, c.dbflag), c.applies)
            << c.what;
    }
}

// A counter move is kept under the from and to squares of the move it
// answers, for either colour, and is ordered after the killer.
TEST_F(Search, ACounterMoveAnswersTheMoveItRefuted) {
    struct countercase {
        const char* fen;    // the position before the last move
        const char* last;   // the last move
        const char* reply;  // a quiet reply
    };
    const countercase cases[] = {
        {"B:W21,22,23,24,25:B9,10,11,12", "10-14", "24-19"},
        {"W:W21,22,23,24,25:B9,10,11,12", "24-19", "10-14"},
        {"B:W22:B27", "27-32", "22-17"},  // the man crowns: it arrives as a king
    };
    for (const countercase& c : cases) {
        const position before = at(c.fen);
        move last{};
        ASSERT_TRUE(parsemove(before, c.last, last)) << c.fen;
        const position p = aftermove(before, last);
        move reply{};
        ASSERT_TRUE(parsemove(p, c.reply, reply)) << c.fen;
        const uint32_t lastsig = signature(last, before.color);
        const uint32_t replysig = signature(reply, p.color);
        countermovetable t{};
        EXPECT_EQ(countermoves::replyto(t, p, lastsig), 0u) << c.fen;
        countermoves::note(t, p, lastsig, replysig);
        EXPECT_EQ(countermoves::replyto(t, p, lastsig), replysig) << c.fen;
        // Another last move finds nothing.
        EXPECT_EQ(countermoves::replyto(t, p, lastsig ^ (lastsig & (0u - lastsig))), 0u) << c.fen;
    }
    // No last move has no slot.
    countermovetable t{};
    const position start = at("B:W21-32:B1-12");
    countermoves::note(t, start, 0, 1);
    EXPECT_EQ(countermoves::replyto(t, start, 0), 0u);

    // Ordering: the counter move gains the bonus, unless it is the killer.
    movelist list;
    const int n = generatemovesunordered(start, list);
    ASSERT_GT(n, 2);
    const uint32_t counter = signature(list.moves[1], start.color);
    for (int i = 0; i < n; ++i) list.values[i] = 0;
    countermoves::order(list, n, start.color, counter, 0);
    EXPECT_EQ(list.values[1], COUNTERMOVEBONUS);
    EXPECT_EQ(list.values[0], 0);
    list.values[1] = 0;
    countermoves::order(list, n, start.color, counter, counter);
    EXPECT_EQ(list.values[1], 0);
}

// The selective search's history halves once a count or the total passes
// its limit, keeping the total the sum of the counts, and the ordering's
// product of a count by 300 within 32 bits.
TEST_F(Search, TheHistoryIsHalvedPastItsLimits) {
    struct boundcase {
        const char* what;
        int32_t count;
        uint32_t othercounts;  // the total beside `count`
        bool halved;
    };
    const boundcase cases[] = {
        {"within both limits", HISTORYCOUNTLIMIT, 1000, false},
        {"a count past its limit", HISTORYCOUNTLIMIT + 1, 1000, true},
        {"the total past its limit", 1000, HISTORYTOTALLIMIT, true},
    };
    for (const boundcase& c : cases) {
        historytable h{};
        h.counts[3][7] = c.count;
        h.counts[20][16] = static_cast<int32_t>(c.othercounts / 2);
        h.counts[21][17] = static_cast<int32_t>(c.othercounts - c.othercounts / 2);
        h.total = static_cast<uint32_t>(c.count) + c.othercounts;
        const historytable before = h;
        EXPECT_EQ(boundhistory(h, c.count), c.halved) << c.what;
        uint32_t sum = 0;
        for (const auto& row : h.counts) {
            for (int32_t v : row) sum += static_cast<uint32_t>(v);
        }
        EXPECT_EQ(h.total, sum) << c.what;
        EXPECT_EQ(h.counts[3][7], c.halved ? before.counts[3][7] / 2 : before.counts[3][7]) << c.what;
        EXPECT_LE(static_cast<uint64_t>(h.counts[3][7]) * 300, uint64_t{UINT32_MAX}) << c.what;
    }
}

// Both searches find the first shots of the suite at a fixed depth, for
// either colour (the suite's position and its colour-exchanged mirror).
TEST_F(Search, BothSearchesFindTheFirstShotsOfTheSuite) {
    constexpr int FIXEDPLIES = 9;
    constexpr size_t CASES = 8;
    for (int setting : {FULLWIDTHSEARCH, SELECTIVESEARCH}) {
        searchchoiceguard guard(setting);
        for (size_t k = 0; k < CASES && k < std::size(cli::SHOTSUITE); ++k) {
            const cli::shotcase& c = cli::SHOTSUITE[k];
            for (int mirror = 0; mirror < 2; ++mirror) {
                resetsearch();
                position p = at(c.fen);
                move want{};
                ASSERT_TRUE(parsemove(p, c.move, want)) << c.fen;
                if (mirror) {
                    p = mirrored(p);
                    want = move{reversebits(want.whitemen), reversebits(want.whitekings), reversebits(want.blackmen),
                                reversebits(want.blackkings)};
                }
                searchinfo si = rootinfo(p);
                move best{};
                fixeddepthsearch(&si, p, FIXEDPLIES, best);
                EXPECT_EQ(movestring(best, p), movestring(want, p))
                    << "search " << setting << ": " << c.fen << (mirror ? " (mirrored)" : "");
            }
        }
    }
}

}  // namespace
}  // namespace vorn
