// vorn perft and vorn moves.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "board/perft.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "eval/evaluation.h"
#include "game/record.h"
#include "interface/hostboard.h"

namespace vorn::cli {

int perftcommand(const arguments& args) {
    CLI::App app{"Counts the move sequences of every depth from 1 to DEPTH, with the time and rate.", "vorn perft"};
    setupcommand(app, "vorn perft start 8");
    std::string fen, depthtext;
    app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start")->required();
    app.add_option("DEPTH", depthtext, "the deepest depth, 1 to 100")->required();
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    position p;
    if (!readposition(fen, p)) return EXITUSAGE;
    int depth = 0;
    // DEPTH is bound as text and converted here, so a word or a number out of range gets this
    // command's own message. The lower bound of 1 means the loop below runs at least once.
    if (!readint(depthtext, 1, 100, depth)) {
        return usageerror(app, "DEPTH " + depthtext + ": the depth is not a number from 1 to 100");
    }
    // Each depth is counted anew from the same position, so the time printed is that depth's own
    // and not a running total.
    for (int d = 1; d <= depth; ++d) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t count = perft(p, d);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A shallow depth can finish within one tick of the clock; its rate is then shown as 0
        // instead of dividing by zero. A count of 1000 in 0.5 s gives 2000.
        const double rate = seconds > 0 ? static_cast<double>(count) / seconds : 0.0;
        std::printf("%2d %14" PRIu64 " %9.3f s %12.0f leaves/s\n", d, count, seconds, rate);
        // Deep counts can take long, so each line is pushed out before the next depth starts, also
        // when the output goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}

int movescommand(const arguments& args) {
    CLI::App app{"The legal moves in the order the generator gives them: number, move, ordering value and the\n"
                 "position after it.",
                 "vorn moves"};
    setupcommand(app, "vorn moves start");
    std::string fen;
    app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start")->required();
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    position p;
    if (!readposition(fen, p)) return EXITUSAGE;
    // The ordering values include the back-rank terms of the evaluation's tables.
    initevaluation();
    // An empty history, so no earlier search has a part in the ordering values shown.
    const historytable history{};
    movelist list;
    int count = generatecaptures(p, list, NOHASHMOVE);
    // Captures are compulsory, so the other moves are generated only when there is no capture. The
    // list therefore holds one kind or the other, and a count still 0 after this means the side to
    // move has none.
    if (count == 0) count = generatemoves(&history, p, list, NOHASHMOVE, 0);
    // The same capture twice (a king round a loop, one way and the other) is
    // told apart by its landing squares.
    const std::vector<std::string> texts = recordtexts(p, list, count);
    for (int i = 0; i < count; ++i) {
        char text[MOVETEXTSIZE];
        movetext(list.moves[i], p, text);
        // Equal entries in the list would print the same short text, so those take the longer one
        // from texts, which has the same index as the list.
        const bool twice = std::count(list.moves, list.moves + count, list.moves[i]) > 1;
        // Every move is applied to the same p, so each line shows the position one ply on. The
        // numbers start at 0, as the list's indexes do.
        std::printf("%2d %s %6d %s\n", i, twice ? texts[static_cast<size_t>(i)].c_str() : text, list.values[i],
                    positiontext(aftermove(p, list.moves[i])).c_str());
    }
    if (count == 0) std::printf("no legal moves\n");
    return 0;
}

}  // namespace vorn::cli
