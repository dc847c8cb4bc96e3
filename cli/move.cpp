// vorn move: one search through the host interface, interruptible.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "interface/getmove.h"
#include "interface/hostboard.h"
#include "interface/state.h"
#include "search/driver.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

int32_t playnowflag = 0;
// getmove clears the flag when it begins, as a host's flag left raised must
// not count: an interrupt that comes before is kept here and raised again
// until the engine has moved.
std::atomic<bool> interruptasked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void oninterrupt(int) {
    interruptasked.store(true, std::memory_order_relaxed);
    std::atomic_ref<int32_t>(playnowflag).store(1, std::memory_order_relaxed);
}

void printstatus(const char* text, void*) {
    std::printf("%s\n", text);
    std::fflush(stdout);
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

bool findplayed(const position& before, const position& after, move& played) {
    movelist list;
    const int n = legalmoves(before, list);
    for (int i = 0; i < n; ++i) {
        if (aftermove(before, list.moves[i]) == after) {
            played = list.moves[i];
            return true;
        }
    }
    return false;
}

const char* claimtext(int result) {
    switch (result) {
        case CLAIM_DRAW: return "draw";
        case CLAIM_WIN: return "win";
        case CLAIM_LOSS: return "loss";
        default: return "none";
    }
}

namespace {

// The first move initialises the engine, which reports on the standard
// output without ending its line: the next output starts a line of its own.
statuslistener outerlistener = nullptr;
bool linepending = false;

void endinitline() {
    if (linepending) std::printf("\n");
    linepending = false;
}

void afterinit(const char* text, void* context) {
    endinitline();
    if (outerlistener) outerlistener(text, context);
}

}  // namespace

int getmoveonce(position& p, double seconds, int info, char* status, int32_t* flag) {
    int32_t board[8][8] = {};
    positiontoboard(p, board);
    const bool initialising = !interfaceglobals.getmovehasrun;
    if (initialising) {
        linepending = true;
        outerlistener = sharedsearch.hooks.listener;
        sharedsearch.hooks.listener = afterinit;
    }
    const int result = getmovebody(board, p.color, seconds, status, flag, info);
    if (initialising) {
        sharedsearch.hooks.listener = outerlistener;
        endinitline();
    }
    boardtoposition(board, p);
    p.color ^= 3;
    return result;
}

int movecommand(const arguments& args) {
    const char* usagetext = "usage: vorn move FEN [--time S] [--threads N]\n";
    if (args.empty()) {
        std::fprintf(stderr, "%s", usagetext);
        return 2;
    }
    position p;
    if (!readposition(args[0], p)) return 2;
    double seconds = 1.0;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size() || (args[i] != "--time" && args[i] != "--threads")) {
            std::fprintf(stderr, "%s", usagetext);
            return 2;
        }
        if (args[i] == "--time") {
            if (!readseconds(args[++i], seconds)) return 2;
        } else {
            // For this run only; the stored setting stays as it is.
            int threads = 1;
            if (!readthreads(args[++i], threads)) return 2;
            interfaceglobals.values.threads = threads;
        }
    }

    sharedsearch.hooks.listener = printstatus;
    std::signal(SIGINT, oninterrupt);
    // A line on standard input makes the engine move at once, as Ctrl-C does.
    std::atomic<bool> done{false};
    std::thread watcher([&done] {
        bool open = true;
        while (!done.load()) {
            if (interruptasked.load(std::memory_order_relaxed)) {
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
            else if (c == '\n') oninterrupt(0);
        }
    });

    const position before = p;
    char status[STATUSTEXTSIZE] = "";
    const int result = getmoveonce(p, seconds, 0, status, &playnowflag);
    done.store(true);
    watcher.join();
    std::signal(SIGINT, SIG_DFL);
    sharedsearch.hooks.listener = nullptr;

    move played{};
    std::printf("%s\n", status);
    if (findplayed(before, p, played)) {
        std::printf("move %s\n", movestring(played, before).c_str());
    } else {
        std::printf("move none\n");
    }
    std::printf("claim %s\n", claimtext(result));
    std::printf("position %s\n", positiontext(p).c_str());
    return 0;
}

}  // namespace vorn::cli
