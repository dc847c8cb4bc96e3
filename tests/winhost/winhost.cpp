// A Windows host program that loads vorn_new.dll as a checkers program does
// and checks what comes back. Run under Wine; exits non-zero on any fault.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "interface/vorn.h"

namespace {

using getmovefn = int(VORN_CALL*)(int[8][8], int, double, char*, int*, int);
using enginecommandfn = int(VORN_CALL*)(const char*, char*);
using analyzefn = int(VORN_CALL*)(const vorn_position*, void*, int, int, double, int*);

// Raised by check and read once at the end of main, where a non-zero count becomes exit code 1.
int failures = 0;

// A failed check is counted and the run goes on, so one run reports every fault it reaches. Code
// that cannot continue after a failure has to test the condition again itself.
void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

// The starting position on a host board: black men on rows 0..2, white on 5..7.
void startboard(int board[8][8]) {
    // x is the column and y the row. Cells with an even x + y are dark: board[0][0] gets a black
    // man, board[1][0] gets -1. That makes 12 black men, 8 empty cells and 12 white men on the 32
    // dark cells.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            board[x][y] = -1;  // light cells carry junk the engine must not touch
            if ((x + y) % 2 == 0) board[x][y] = y < 3 ? VORN_BLACKMAN : (y > 4 ? VORN_WHITEMAN : VORN_EMPTY);
        }
    }
}

// Looks at all 64 cells. Light cells hold -1 after startboard, so a count of VORN_EMPTY finds dark
// cells only, as long as the engine leaves the light ones alone.
int count(int board[8][8], int code) {
    int n = 0;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) n += board[x][y] == code;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "vorn_new.dll";
    HMODULE library = LoadLibraryA(path);
    if (!library) {
        std::printf("FAIL cannot load %s\n", path);
        return 1;
    }
    auto getmove = reinterpret_cast<getmovefn>(reinterpret_cast<void*>(GetProcAddress(library, "getmove")));
    auto enginecommand =
        reinterpret_cast<enginecommandfn>(reinterpret_cast<void*>(GetProcAddress(library, "enginecommand")));
    check(getmove != nullptr, "getmove is exported");
    check(enginecommand != nullptr, "enginecommand is exported");
    auto analyze = reinterpret_cast<analyzefn>(reinterpret_cast<void*>(GetProcAddress(library, "analyze")));
    check(analyze != nullptr, "analyze is exported");
    // The calls below go through these pointers, so a missing export ends the run here, after the
    // checks have printed which one it was.
    if (!getmove || !enginecommand || !analyze) return 1;

    char command[256];
    char reply[VORN_STATUSTEXTSIZE];
    std::strcpy(command, "name");
    // Emptied first, so that the length test cannot pass on leftover bytes if the engine writes no
    // reply.
    reply[0] = '\0';
    check(enginecommand(command, reply) == 1 && std::strlen(reply) > 0, "name answers");
    std::printf("     name: %s\n", reply);
    // Has to come before the first getmove: the 16 MB set here is what "about" must name further
    // down.
    std::strcpy(command, "set hashsize 16");
    check(enginecommand(command, reply) == 1, "set hashsize 16");
    std::printf("     %s\n", reply);

    int board[8][8];
    startboard(board);
    char status[VORN_STATUSTEXTSIZE];
    int playnow = 0;
    const int result = getmove(board, VORN_BLACK, 0.2, status, &playnow, 1);
    std::printf("     status: %s\n", status);
    check(result >= 0 && result <= 3, "getmove returns a result code");
    check(count(board, VORN_BLACKMAN) == 12 && count(board, VORN_WHITEMAN) == 12, "one black man moved, nothing taken");
    check(count(board, -1) == 32, "light cells untouched");
    // Rows 0..2 start full of black men, so each empty dark cell there is a man that has left.
    // Exactly one shows that black moved, and moved once; a white move would give 0.
    int moved = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x) moved += board[x][y] == VORN_EMPTY && (x + y) % 2 == 0;
    }
    check(moved == 1, "the move starts from black's side");

    std::strcpy(command, "about");
    check(enginecommand(command, reply) == 1 && std::strstr(reply, "Using 16 MB for the hashtable") != nullptr,
          "about after getmove names the table size");

    // analyze: the start position (black men on bits 0..11, white on 20..31).
    vorn_position start = {0x00000fffu, 0, 0xfff00000u, 0, VORN_BLACK};
    const vorn_position copy = start;
    // A marker no real evaluation is expected to equal: if it is still there after the call,
    // analyze has not written through the pointer.
    int evaluation = 12345;
    const int five = analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, &evaluation);
    std::printf("     analyze depth 5: value %d, static evaluation %d\n", five, evaluation);
    check(std::memcmp(&start, &copy, sizeof start) == 0, "analyze leaves the position");
    check(evaluation != 12345 && five > -1900 && five < 1900, "analyze by depth gives a value and the evaluation");
    // Passes null for the evaluation as well, so the value must not depend on whether the caller
    // asks for it.
    check(analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, nullptr) == five, "analyze by depth repeats its value");
    const int timed = analyze(&start, nullptr, VORN_ANALYZE_TIME, 0, 0.2, &evaluation);
    // Only the range is tested here, because how deep a timed search gets depends on the machine.
    check(timed > -1900 && timed < 1900, "analyze by time");
    // Black kings on 19 and 24 against a white man on 28: black wins at once.
    vorn_position won = {0, (1u << 17) | (1u << 20), 1u << 24, 0, VORN_BLACK};
    check(analyze(&won, nullptr, 2, 0, 0.0, &evaluation) > 1900, "analyze until decided finds the win");
    vorn_position nomove = {0, 1u << 17, 0, 0, VORN_WHITE};
    // White is to move and has no pieces. The value is seen from the side to move: above 1900 for
    // the winning side in the check before, -2000 for the losing side here.
    check(analyze(&nomove, nullptr, 2, 0, 0.0, &evaluation) == -2000, "no move to make is lost");

    // After "exit" every call initialises again.
    std::strcpy(command, "exit");
    check(enginecommand(command, reply) == 1 && std::strcmp(reply, "exit!") == 0, "exit");
    // The earlier getmove changed the board, so it is set up again. A plain step empties one dark
    // cell and fills another, which keeps the 8 empty cells; a capture would leave more.
    startboard(board);
    check(getmove(board, VORN_BLACK, 0.1, status, &playnow, 1) == VORN_UNKNOWN && count(board, VORN_EMPTY) == 8,
          "getmove after exit");
    // The same depth must give the same value as before, although the engine was shut down and
    // getmove has searched in between.
    check(analyze(&start, nullptr, VORN_ANALYZE_DEPTH, 5, 0.0, &evaluation) == five, "analyze after exit");

    std::strcpy(command, "exit");
    enginecommand(command, reply);
    // The function pointers are invalid from here on, so the last "exit" has to be sent before the
    // DLL is released.
    FreeLibrary(library);
    std::printf("%s\n", failures ? "winhost: FAILED" : "winhost: all passed");
    return failures ? 1 : 0;
}
