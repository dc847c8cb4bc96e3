// getmove through the DLL under Windows: every answer is the position after
// one of the legal moves the board generators give, the light cells of the
// host's board are never touched, boards the engine cannot play on are left
// as they are, and the play-now flag raised by another thread ends a long
// search.
//
//   winhost_getmove DLL
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/legalmoves.h"
#include "interface/hostboard.h"
#include "tests/hosttool/playout.h"
#include "tests/winhost/host.h"

namespace {

using namespace winhost;
using vorn::position;

// What a light cell holds: a value of its own per cell, none of them a
// piece code.
int lightvalue(int x, int y) { return 100 + 8 * x + y; }

struct hostboard {
    int cells[8][8];

    explicit hostboard(const position& p) {
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) cells[x][y] = (x + y) % 2 != 0 ? lightvalue(x, y) : VORN_EMPTY;
        }
        vorn::positiontoboard(p, cells);
    }

    bool lightcellskept() const {
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                if ((x + y) % 2 != 0 && cells[x][y] != lightvalue(x, y)) return false;
            }
        }
        return true;
    }

    // The position on the board, or false when a dark cell holds a code
    // that is not a piece.
    bool read(int color, position& p) const {
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                const int c = cells[x][y];
                if ((x + y) % 2 == 0 && c != VORN_EMPTY && c != VORN_WHITEMAN && c != VORN_BLACKMAN &&
                    c != VORN_WHITEKING && c != VORN_BLACKKING) {
                    return false;
                }
            }
        }
        p = position{};
        vorn::boardtoposition(cells, p);
        p.color = color;
        return true;
    }
};

// The status buffer with guard bytes after the size the engine may use.
struct statusbuffer {
    std::vector<char> bytes = std::vector<char>(VORN_STATUSTEXTSIZE + 256, 'G');
    char* data() { return bytes.data(); }
    bool kept() const {
        for (size_t i = VORN_STATUSTEXTSIZE; i < bytes.size(); ++i) {
            if (bytes[i] != 'G') return false;
        }
        return std::memchr(bytes.data(), '\0', VORN_STATUSTEXTSIZE) != nullptr;
    }
    std::string text() const { return std::string(bytes.data(), strnlen(bytes.data(), VORN_STATUSTEXTSIZE)); }
};

position frompositiontext(const char* text) {
    int cells[8][8];
    int color = VORN_BLACK;
    vorn::texttoboard(text, cells, color);
    position p{};
    vorn::boardtoposition(cells, p);
    p.color = color;
    return p;
}

// Plays getmove on p and checks the answer is a legal move; returns the
// move's kind for the checks of the positions' variety.
struct movekind {
    bool legal = false;
    bool capture = false;
    bool multiple = false;
    bool king = false;
};

movekind playandcheck(const engine& e, const position& p, double seconds, int info, int* playnow) {
    hostboard board(p);
    statusbuffer status;
    const int result = e.getmove(board.cells, p.color, seconds, status.data(), playnow, info);
    const std::string where = vorn::positiontext(p);
    check(result >= VORN_DRAW && result <= VORN_UNKNOWN, where + ": a result code, not " + std::to_string(result));
    check(status.kept(), where + ": the status text stays within its buffer");
    check(board.lightcellskept(), where + ": the light cells are untouched");
    position after{};
    movekind kind;
    if (!check(board.read(p.color ^ 3, after), where + ": only piece codes on the dark cells")) return kind;
    vorn::move m{};
    kind.legal = vorn::findmove(p, after, m);
    if (kind.legal) {
        kind.capture = vorn::iscapture(m, p.color);
        const uint32_t taken = p.color == VORN_BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
        kind.multiple = vorn::popcount(taken) > 1;
        kind.king = (p.color == VORN_BLACK ? m.blackkings : m.whitekings) != 0;
    }
    check(kind.legal, where + ": the board after getmove, " + vorn::positiontext(after) +
                          ", follows a legal move (status: " + oneline(status.text()) + ")");
    return kind;
}

void legalanswers(const engine& e) {
    group("getmove from the start and from positions of random play plays a legal move");
    std::vector<position> positions = {vorn::startposition()};
    for (const position& p : vorn::hosttest::playedpositions(7, 48, 1, 5)) positions.push_back(p);
    bool capture = false, multiple = false, king = false;
    bool first = true;
    for (const position& p : positions) {
        int playnow = 0;
        // The first call begins a new game.
        const movekind kind = playandcheck(e, p, 0.03, first ? 1 : 0, &playnow);
        first = false;
        capture |= kind.capture;
        multiple |= kind.multiple;
        king |= kind.king;
    }
    check(capture && multiple && king, "the positions asked for captures, a multiple capture and king moves");

    // Hosts may pass no status buffer and no flag.
    const position start = vorn::startposition();
    hostboard board(start);
    const int result = e.getmove(board.cells, VORN_BLACK, 0.03, nullptr, nullptr, 0);
    position after{};
    bool legal = board.read(VORN_WHITE, after);
    const std::vector<position> next = vorn::hosttest::successors(start);
    legal = legal && std::find(next.begin(), next.end(), after) != next.end();
    check(result >= VORN_DRAW && result <= VORN_UNKNOWN && legal && board.lightcellskept(),
          "getmove without a status buffer and a flag plays a legal move");
}

void boardsleftalone(const engine& e) {
    group("with no move, or a board the engine cannot play on, the board stays as it is");
    struct boardcase {
        const char* position;
        int color;
        int result;
        bool says;  // the status text tells why
    };
    const boardcase cases[] = {
        {"B:W8,11,K30:BK4", VORN_BLACK, VORN_LOSS, false},  // the black king is shut in
        {"W:W21,22:B1,2", 3, VORN_UNKNOWN, true},           // no such side
        {"W:W21,22:B1,2", 0, VORN_UNKNOWN, true},
        {"B:W21,22:B1,2,3,4,5,6,7,8,9,10,11,12,13", VORN_BLACK, VORN_UNKNOWN, true},  // thirteen black men
    };
    for (const boardcase& c : cases) {
        const position p = frompositiontext(c.position);
        hostboard board(p);
        int before[8][8];
        std::memcpy(before, board.cells, sizeof before);
        statusbuffer status;
        int playnow = 0;
        const int result = e.getmove(board.cells, c.color, 0.05, status.data(), &playnow, 0);
        const std::string where = std::string(c.position) + " with side " + std::to_string(c.color);
        check(result == c.result, where + ": result " + std::to_string(c.result) + ", not " + std::to_string(result));
        check(std::memcmp(before, board.cells, sizeof before) == 0, where + ": the board is unchanged");
        check(status.kept() && (!c.says || !status.text().empty()),
              where + ": the status text " + (c.says ? "says why" : "is in its buffer") + ": " + status.text());
    }
}

void playnowflag(const engine& e) {
    group("the play-now flag raised from another thread ends a long search");
    // A position of the early middle game with many moves: a long search.
    const position p = frompositiontext("B:W18,20,21,22,23,25,26,27,28,29,30,31:B1,2,3,4,5,6,8,9,10,11,12,14");
    int playnow = 0;
    std::atomic<bool> returned = false;
    const auto start = std::chrono::steady_clock::now();
    // The engine clears the flag when its search starts: the host raises it
    // again until getmove returns, so that a late start cannot lose it.
    std::thread host([&playnow, &returned] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        while (!returned) {
            std::atomic_ref<int>(playnow).store(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const movekind kind = playandcheck(e, p, 60.0, 0, &playnow);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    returned = true;
    host.join();
    std::printf("\n     getmove returned after %.2f s\n", seconds);
    check(kind.legal, "the interrupted search still plays a legal move");
    // Before the flag the search was running: it ended because of the flag.
    check(seconds >= 0.25 && seconds < 5.0,
          "getmove with 60 s to think returns soon after the flag: in " + std::to_string(seconds) + " s");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_getmove DLL\n");
        return 2;
    }
    const engine e(argv[1]);
    command(e, "set hashsize 16");
    legalanswers(e);
    boardsleftalone(e);
    playnowflag(e);
    command(e, "exit");
    return finish("winhost_getmove");
}
