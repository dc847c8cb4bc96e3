// The search threads of the DLL under Windows: "set threads" and "get
// threads", legal moves from several threads, the helper threads started
// once and reused, ended by "exit", by FreeLibrary (whose detach runs under
// the loader lock and must not wait for them) and by the end of the process.
//
//   winhost_threads DLL
//   winhost_threads DLL exitsearching   a child: searches on several threads,
//                                        then returns from main with the DLL
//                                        still loaded and its threads asleep
#include "tests/winhost/host.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace winhost;

constexpr int THREADS = 4;

// The threads of this process.
int threadcount() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int n = 0;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) ++n;
    }
    CloseHandle(snapshot);
    return n;
}

// One move from the starting position; true when it is a legal one (a man
// steps, so eight squares stay empty).
bool startmove(const engine& e) {
    int board[8][8];
    startboard(board, -1);
    char status[VORN_STATUSTEXTSIZE] = "";
    int playnow = 0;
    const int result = e.getmove(board, VORN_BLACK, 0.2, status, &playnow, 1);
    return result >= VORN_DRAW && result <= VORN_UNKNOWN && emptysquares(board) == 8;
}

// The number of threads the engine searches with here: THREADS, or all the
// processors when there are fewer.
int setthreads(const engine& e) {
    const answer set = command(e, "set threads " + std::to_string(THREADS));
    check(set.result == 1 && set.reply.rfind("Threads set to ", 0) == 0, "set threads: " + set.reply);
    const answer get = command(e, "get threads");
    const int threads = std::atoi(get.reply.c_str());
    check(get.result == 1 && threads >= 1 && threads <= THREADS, "get threads: " + get.reply);
    return threads;
}

int checks(const std::string& path) {
    const int before = threadcount();
    check(before >= 1, "the test counts the threads of its process");

    group("getmove on several threads starts the helpers once and reuses them");
    engine e(path);
    command(e, "set hashsize 16");
    const int threads = setthreads(e);
    check(startmove(e), "a legal move from the start");
    const int searching = threadcount();
    check(searching >= before + threads - 1, "the helpers run beside the host's thread: " +
                                                 std::to_string(before) + " threads before, " +
                                                 std::to_string(searching) + " after");
    check(startmove(e) && startmove(e), "more legal moves");
    check(threadcount() == searching, "the same threads serve the next calls");
    check(contains(command(e, "about").reply, "Searching with " + std::to_string(threads) + " thread"),
          "about names the threads");

    group("exit ends the helpers; the next getmove starts them again");
    command(e, "exit");
    check(threadcount() <= searching - (threads - 1), "after exit: " + std::to_string(threadcount()) + " threads");
    check(startmove(e), "a legal move after exit");
    check(threadcount() == searching, "the helpers run again");

    group("FreeLibrary ends the helpers without waiting under the loader lock");
    FreeLibrary(e.module);
    check(threadcount() <= before, "unloaded: " + std::to_string(threadcount()) + " threads, " +
                                       std::to_string(before) + " before loading");
    {
        const engine again(path);
        check(command(again, "get threads").reply == std::to_string(threads), "the setting is kept");
        check(startmove(again), "loaded again, a legal move on several threads");
        FreeLibrary(again.module);
        check(threadcount() <= before, "unloaded again: " + std::to_string(threadcount()) + " threads");
    }

    group("the process ends with the helpers asleep and the DLL loaded");
    child searcher({path, "exitsearching"});
    check(searcher.started(), "the child starts");
    check(searcher.expect("searched") == "ok", "the child searched on several threads");
    check(searcher.end(60) == 0, "the child's process ends by itself, with exit code 0");

    // The other Windows tests search on one thread.
    const engine last(path);
    command(last, "set threads 1");
    FreeLibrary(last.module);
    return finish("winhost_threads");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_threads DLL\n");
        return 2;
    }
    if (argc >= 3 && std::string(argv[2]) == "exitsearching") {
        const engine e(argv[1]);
        command(e, "set hashsize 16");
        command(e, "set threads " + std::to_string(THREADS));
        const bool moved = startmove(e) && startmove(e);
        say("searched", moved ? "ok" : "no legal move");
        return 0;
    }
    return checks(argv[1]);
}
