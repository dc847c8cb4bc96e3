// vorn move: one search through the host interface, interruptible.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/runsettings.h"
#include "cli/valuetext.h"
#include "game/claims.h"
#include "game/legalmoves.h"
#include "interface/getmove.h"
#include "interface/hostboard.h"
#include "interface/state.h"
#include "log/console.h"
#include "search/driver.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

int32_t playnowflag = 0;

// The search's progress, iteration by iteration: beside the answer, not in it.
void printstatus(const char* text, void*) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

}  // namespace

bool readseconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e6) {
        std::fprintf(stderr, "vorn: the time \"%s\" is not a number of seconds\n", text.c_str());
        return false;
    }
    return true;
}

namespace {

// The first move initialises the engine, which reports on the standard
// output without ending its line: the next output starts a line of its own.
struct initline {
    statuslistener outer = nullptr;
    void* outercontext = nullptr;
    bool pending = false;
};
initline firstmove;

void endinitline() {
    if (firstmove.pending) consolewrite("\n");
    firstmove.pending = false;
}

void afterinit(const char* text, void*) {
    endinitline();
    if (firstmove.outer) firstmove.outer(text, firstmove.outercontext);
}

// The value of the line the search ended with: the iteration whose move is
// played (none for a book move or the all-scores search).
void printvalue() {
    searchresult found;
    if (!lastmoveresult(found)) return;
    std::printf("value %d (%s)\n", found.value, valuetext(found.value).c_str());
}

}  // namespace

int getmoveonce(position& p, double seconds, int info, char* status, int32_t* flag) {
    int32_t board[8][8] = {};
    positiontoboard(p, board);
    const bool initialising = !interfaceglobals.getmovehasrun;
    if (initialising) {
        firstmove.pending = true;
        firstmove.outer = statuslistenerset(firstmove.outercontext);
        setstatuslistener(afterinit, nullptr);
    }
    const int result = getmovebody(board, p.color, seconds, status, flag, info);
    if (initialising) {
        setstatuslistener(firstmove.outer, firstmove.outercontext);
        endinitline();
    }
    boardtoposition(board, p);
    p.color ^= 3;
    return result;
}

int movecommand(const arguments& args) {
    CLI::App app{"Chooses a move for the side to move, as a host's getmove does. The search's progress goes to\n"
                 "standard error; standard output gets the answer: the status line, the value, the move, the\n"
                 "claim and the position after it. Ctrl-C or a line on standard input makes it move at once.",
                 "vorn move"};
    setupcommand(app, "vorn move start --time 2");
    std::string fen, timetext;
    runsettings run;
    app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start")->required();
    app.add_option("--time", timetext, "seconds to think, at most 3600")->default_str("1")->type_name("S");
    addsettingoptions(app, run);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    position p;
    if (!readposition(fen, p)) return EXITUSAGE;
    double seconds = 1.0;
    if (!timetext.empty() && !checkseconds(app, "--time", timetext, MOSTSECONDS, seconds)) return EXITUSAGE;
    if (const int status = applysettings(run); status != 0) return status;

    setstatuslistener(printstatus, nullptr);
    const interruptscope interrupts(&playnowflag);
    // A line on standard input makes the engine move at once, as Ctrl-C does.
    std::atomic<bool> done{false};
    std::thread watcher([&done] {
        bool open = true;
        while (!done.load()) {
            if (interruptasked()) {
                std::atomic_ref<int32_t>(playnowflag).store(1, std::memory_order_relaxed);
            }
            if (!open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd fd{0, POLLIN, 0};
            if (poll(&fd, 1, 20) <= 0) continue;
            char c;
            const ssize_t got = read(0, &c, 1);
            if (got <= 0) open = false;  // no input: nothing to watch
            else if (c == '\n') raiseinterrupt();
        }
    });

    const position before = p;
    char status[STATUSTEXTSIZE] = "";
    const int result = getmoveonce(p, seconds, 0, status, &playnowflag);
    done.store(true);
    watcher.join();
    setstatuslistener(nullptr, nullptr);

    move played{};
    std::printf("%s\n", status);
    if (!findmove(before, p, played)) {
        // No move to make: the side to move has lost.
        std::printf("%s has lost: no move\n", before.color == BLACK ? "Black" : "White");
        std::printf("claim %s\n", claimtext(result));
        return 0;
    }
    printvalue();
    std::printf("move %s\n", movestring(played, before).c_str());
    std::printf("claim %s\n", claimtext(result));
    std::printf("position %s\n", positiontext(p).c_str());
    return 0;
}

}  // namespace vorn::cli
