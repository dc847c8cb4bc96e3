// A soak of the DLL under Windows: CALLS getmove calls (2,000 by default) in
// one process on four threads, with the book the working directory holds
// (engines/book.bin) and the databases of VORN_SOAK_DBPATH when it is set,
// the engine playing games against itself from a few random plies. Every
// answer is checked against the move generator, and the process's working
// set is read at the start, in the middle and at the end.
//
//   winhost_soak DLL [CALLS]
#include "tests/winhost/host.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "game/askmove.h"
#include "game/legalmoves.h"
#include "tests/hosttool/playout.h"
#include "tests/hosttool/soakfigures.h"

namespace {

using namespace winhost;
using vorn::position;
using vorn::hosttest::databasepieces;
using vorn::hosttest::soakfigures;

constexpr int DEFAULTCALLS = 2000;
constexpr double MOVESECONDS = 0.01;
constexpr int RANDOMPLIES = 6;
constexpr int GAMEPLIES = 120;
constexpr int NEWGAME = 1;

long long workingset() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long long>(counters.WorkingSetSize);
}

// One move; false unless the board afterwards is the position after a
// legal move of p.
bool playmove(const engine& e, position& p, int info, soakfigures& f) {
    int playnow = 0;
    const vorn::enginemove answer = vorn::askmove(e.getmove, p, MOVESECONDS, info, &playnow);
    if (answer.status.rfind("book", 0) == 0) ++f.bookmoves;
    vorn::move played{};
    if (vorn::findmove(p, answer.after, played)) {
        p = answer.after;
        return true;
    }
    check(false, "the answer to " + vorn::positiontext(p) + ", " + vorn::positiontext(answer.after) +
                     ", follows no legal move (status: " + oneline(answer.status) + ")");
    return false;
}

position gamestart(vorn::hosttest::randomplay& rng) {
    position p = vorn::startposition();
    const int plies = rng.below(RANDOMPLIES + 1);
    for (int i = 0; i < plies; ++i) {
        const std::vector<position> next = vorn::hosttest::successors(p);
        if (next.empty()) break;
        p = next[static_cast<size_t>(rng.below(static_cast<int>(next.size())))];
    }
    return p;
}

void playgames(const engine& e, int calls, soakfigures& f) {
    vorn::hosttest::randomplay rng(2000);
    while (f.calls < calls) {
        position p = gamestart(rng);
        ++f.games;
        for (int ply = 0; ply < GAMEPLIES && f.calls < calls && !vorn::hosttest::successors(p).empty(); ++ply) {
            const bool legal = playmove(e, p, ply == 0 ? NEWGAME : 0, f);
            ++f.calls;
            if (f.calls == calls / 2) f.middlebytes = workingset();
            if (!legal) {
                ++f.illegal;
                break;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_soak DLL [CALLS]\n");
        return 2;
    }
    const int calls = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : DEFAULTCALLS;
    const engine e(argv[1]);
    group("the soak: games of the engine against itself, every move legal");
    command(e, "set threads 4");
    const char* databases = std::getenv("VORN_SOAK_DBPATH");
    if (databases != nullptr && *databases != '\0') command(e, std::string("set dbpath ") + databases);
    soakfigures f;
    position p = vorn::startposition();
    check(playmove(e, p, NEWGAME, f), "the first move, which initialises the engine, is legal");
    f.startbytes = workingset();
    const std::string threads = command(e, "get threads").reply;
    const std::string dbpath = command(e, "get dbpath").reply;
    const std::string about = command(e, "about").reply;
    const int pieces = databasepieces(about);
    const std::string loaded = std::to_string(pieces) + "-piece databases loaded";
    const ULONGLONG start = GetTickCount64();
    playgames(e, calls, f);
    f.endbytes = workingset();
    std::printf(
        "soak: %d getmove calls in %d games (%d book moves) in %.0f s on %s threads, databases %s (%s); %d "
        "illegal moves; working set %lld MB at the start, %lld MB in the middle, %lld MB at the end\n",
        f.calls, f.games, f.bookmoves, static_cast<double>(GetTickCount64() - start) / 1000, threads.c_str(),
        dbpath.c_str(), loaded.c_str(), f.illegal, f.startbytes >> 20, f.middlebytes >> 20, f.endbytes >> 20);
    check(f.illegal == 0, "no illegal move");
    if (databases != nullptr && *databases != '\0') check(pieces >= 2, "the databases of VORN_SOAK_DBPATH are loaded");
    check(f.endbytes - f.startbytes < (256ll << 20), "the working set grows by less than 256 MB");
    command(e, "exit");
    return finish("winhost_soak");
}
