// vorn perft and vorn moves.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "board/perft.h"
#include "cli/cli.h"
#include "eval/evaluation.h"
#include "interface/hostboard.h"

namespace vorn::cli {

int perftcommand(const arguments& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vorn perft FEN DEPTH\n");
        return 2;
    }
    position p;
    if (!readposition(args[0], p)) return 2;
    int depth = 0;
    for (char c : args[1]) {
        if (c < '0' || c > '9' || depth > 100) {
            std::fprintf(stderr, "vorn: the depth \"%s\" is not a number from 1 to 100\n", args[1].c_str());
            return 2;
        }
        depth = depth * 10 + (c - '0');
    }
    if (depth < 1 || depth > 100) {
        std::fprintf(stderr, "vorn: the depth \"%s\" is not a number from 1 to 100\n", args[1].c_str());
        return 2;
    }
    for (int d = 1; d <= depth; ++d) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t count = perft(p, d);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = seconds > 0 ? static_cast<double>(count) / seconds : 0.0;
        std::printf("%2d %14" PRIu64 " %9.3f s %12.0f leaves/s\n", d, count, seconds, rate);
        std::fflush(stdout);
    }
    return 0;
}

int movescommand(const arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vorn moves FEN\n");
        return 2;
    }
    position p;
    if (!readposition(args[0], p)) return 2;
    // The ordering values include the back-rank terms of the evaluation's tables.
    initevaluation();
    const historytable history{};
    movelist list;
    int count = generatecaptures(p, list, NOHASHMOVE);
    if (count == 0) count = generatemoves(&history, p, list, NOHASHMOVE, 0);
    for (int i = 0; i < count; ++i) {
        char text[MOVETEXTSIZE];
        movetext(list.moves[i], p, text);
        std::printf("%2d %s %6d %s\n", i, text, list.values[i], positiontext(aftermove(p, list.moves[i])).c_str());
    }
    if (count == 0) std::printf("no legal moves\n");
    return 0;
}

}  // namespace vorn::cli
