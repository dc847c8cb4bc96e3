// analyze through the DLL under Windows, and the engine's life cycle:
// searches by depth, by time and until decided, the positions it refuses,
// and the initialisation again after "exit".
//
//   winhost_analyze DLL
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/winhost/host.h"

namespace {

using namespace winhost;

// Black men on bits 0..11, white men on 20..31.
constexpr vorn_position START = {0x00000fffu, 0, 0xfff00000u, 0, VORN_BLACK};

std::string text(const vorn_position& p) {
    // The longest text is 55 characters, with four masks of eight digits and a side of up to
    // eleven, so nothing is cut off.
    char out[96];
    std::snprintf(out, sizeof out, "{%08x %08x %08x %08x, side %d}", p.blackmen, p.blackkings, p.whitemen,
                  p.whitekings, p.color);
    return out;
}

void searches(const engine& e) {
    group("analyze by depth, by time and until the value is decided");
    // analyze takes a pointer it could write through, so it gets a copy, and START stays as the
    // reference for the comparison.
    vorn_position start = START;
    // A marker: if it is still there after the call, no evaluation was written.
    int evaluation = 12345;
    // This value and its evaluation are what the repeated searches below must reproduce.
    const int five = e.analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, &evaluation);
    check(std::memcmp(&start, &START, sizeof start) == 0, "analyze leaves the position as it was");
    // Values between -1900 and 1900 count as undecided here. A won position must exceed 1900, and
    // one without a move gives -2000.
    check(evaluation != 12345 && five > -1900 && five < 1900,
          "depth 5 from the start: an undecided value " + std::to_string(five) + " and the static evaluation " +
              std::to_string(evaluation));
    int again = 12345;
    check(e.analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, &again) == five && again == evaluation,
          "the same search gives the same value");
    check(e.analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, nullptr) == five,
          "without a place for the static evaluation");
    // The depth is 0 here because the limit is the 0.2 seconds.
    const int timed = e.analyze(&start, nullptr, VORN_ANALYZE_TIME, 0, 0.2, &evaluation);
    check(timed > -1900 && timed < 1900, "by time from the start: " + std::to_string(timed));

    struct decidedcase {
        vorn_position position;
        const char* what;
        bool won;  // else lost: the side to move has no move
    };
    const decidedcase decided[] = {
        // Black kings on 19 and 24 against a white man on 28: the man is lost at once.
        {{0, (1u << 17) | (1u << 20), 1u << 24, 0, VORN_BLACK}, "two kings against a man", true},
        {{0, 1u << 17, 0, 0, VORN_WHITE}, "white has no piece", false},
    };
    for (const decidedcase& c : decided) {
        vorn_position p = c.position;
        // Neither a depth nor a time is given, so the positions must be ones whose value the
        // search can soon decide.
        const int value = e.analyze(&p, nullptr, 2, 0, 0.0, &evaluation);
        // A win is checked only against the bound, but a side that has no move at the root must
        // get exactly -2000.
        check(c.won ? value > 1900 : value == -2000,
              std::string(c.what) + ": " + (c.won ? "won" : "lost, -2000") + ", not " + std::to_string(value));
    }
}

void refusals(const engine& e) {
    group("analyze refuses what is no position: value 0, static evaluation 0");
    // The first has men as at the start but a side that does not exist. In the second 0x1fff sets
    // thirteen bits, one man more than a side can have.
    const vorn_position refused[] = {
        {0x00000fffu, 0, 0xfff00000u, 0, 3},         // no such side
        {0x00001fffu, 0, 0xfff00000u, 0, VORN_BLACK},  // thirteen black men
    };
    for (const vorn_position& r : refused) {
        vorn_position p = r;
        int evaluation = 12345;
        const int value = e.analyze(&p, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, &evaluation);
        // The evaluation must be overwritten with 0; leaving the marker in place is not enough.
        check(value == 0 && evaluation == 0, text(r) + ": " + std::to_string(value) + ", " + std::to_string(evaluation));
    }
    int evaluation = 12345;
    // Without a position there is still a place for the evaluation, and it must be set to 0 as
    // well.
    check(e.analyze(nullptr, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, &evaluation) == 0 && evaluation == 0,
          "no position at all");
}

void exitandagain(const engine& e) {
    group("after exit every call initialises again");
    vorn_position start = START;
    // Taken before the first exit, to be compared with the same search after the engine has been
    // shut down twice.
    const int five = e.analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, nullptr);
    const answer bye = command(e, "exit");
    check(bye.result == 1 && bye.reply == "exit!", "exit: " + bye.reply);
    int board[8][8];
    startboard(board, -1);
    char status[VORN_STATUSTEXTSIZE] = "";
    int playnow = 0;
    const int result = e.getmove(board, VORN_BLACK, 0.1, status, &playnow, 1);
    // The 24 men of the start leave 8 of the 32 playing squares empty, and a first move cannot
    // capture, so the count stays 8.
    const int empty = emptysquares(board);
    check(result >= VORN_DRAW && result <= VORN_UNKNOWN && empty == 8, "getmove after exit moves a man");
    // getmove has initialised the engine again, so it is shut down once more to make analyze do it
    // by itself.
    command(e, "exit");
    check(e.analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, nullptr) == five,
          "analyze after exit gives the value it gave before");
    const answer ready = command(e, "initvorn");
    check(ready.result == 1 && ready.reply == "vorn is initialized", "initvorn: " + ready.reply);
}

// FreeLibrary runs the engine's teardown: its instance number is released,
// and the library loaded again starts afresh, as instance 0, and plays.
void unloadandreload(const std::string& path, HMODULE loaded) {
    group("FreeLibrary releases the engine; loaded again it starts afresh");
    // Checked first, because the name being gone later means something only if it was there
    // before.
    check(semaphoreexists("Vorn_sem0"), "while loaded, the engine holds instance 0 (Vorn_sem0)");
    // From here on the function pointers of the caller's engine lead into unloaded code and must
    // not be called.
    check(FreeLibrary(loaded) != 0, "FreeLibrary");
    // Windows removes a named semaphore with its last open handle, so this also fails if another
    // process holds the same name.
    check(!semaphoreexists("Vorn_sem0"), "unloaded, Vorn_sem0 is gone");
    const engine again(path);
    // Asked before any call that initialises; after getmove the answer would say nothing about a
    // fresh start.
    const answer about = command(again, "about");
    check(contains(about.reply, "Engine not initialized yet!"), "reloaded, it is not initialised: " + oneline(about.reply));
    int board[8][8];
    startboard(board, -1);
    char status[VORN_STATUSTEXTSIZE] = "";
    int playnow = 0;
    again.getmove(board, VORN_BLACK, 0.1, status, &playnow, 1);
    const int empty = emptysquares(board);
    check(empty == 8, "reloaded, getmove moves a man");
    check(semaphoreexists("Vorn_sem0"), "and holds instance 0 again");
    FreeLibrary(again.module);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_analyze DLL\n");
        return 2;
    }
    const engine e(argv[1]);
    // Sent before the first search, so that the searches run with this setting.
    command(e, "set hashsize 16");
    searches(e);
    refusals(e);
    exitandagain(e);
    command(e, "exit");
    // Comes last because it unloads the library that e calls into.
    unloadandreload(argv[1], e.module);
    return finish("winhost_analyze");
}
