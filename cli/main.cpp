// vorn: the command-line host of the Vorn checkers engine.
#include <cstdio>
#include <cstring>

#include "cli/cli.h"
#include "interface/hostboard.h"
#include "interface/settings.h"

namespace vorn::cli {

bool readposition(const std::string& text, position& p) {
    if (text == "start") {
        p = startposition();
        return true;
    }
    std::string error;
    if (!parsepositiontext(text, p, error)) {
        std::fprintf(stderr, "vorn: bad position \"%s\": %s\n", text.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool readthreads(const std::string& text, int& threads) {
    if (!readint(text, 1, maxthreads(), threads)) {
        std::fprintf(stderr, "vorn: the thread count \"%s\" is not a number from 1 to %d (the processors here)\n",
                     text.c_str(), static_cast<int>(maxthreads()));
        return false;
    }
    return true;
}

namespace {

struct subcommand {
    const char* name;
    int (*run)(const arguments&);
    const char* usage;
};

constexpr subcommand SUBCOMMANDS[] = {
    {"perft", perftcommand, "perft FEN DEPTH        count move sequences for depths 1..DEPTH"},
    {"moves", movescommand, "moves FEN              the legal moves in generation order"},
    {"move", movecommand, "move FEN [--time S] [--threads N]\n"
                          "                         choose a move (Ctrl-C or a line on input: move now)"},
    {"play", playcommand, "play [--time S] [--from FEN | --opening MOVES] [--pdn FILE]\n"
                          "                         a game of the engine against itself"},
    {"match", matchcommand, "match LIBRARY1 LIBRARY2 --openings FILE [--time S] [--games N] [--jobs J] [--pdn FILE]\n"
                            "                         games between two engine libraries, both colours of each opening"},
    {"pdn", pdncommand, "pdn FILE [--positions]\n"
                        "                         replay and check the games of a PDN file: players, result, plies,\n"
                        "                         what is wrong; --positions: the position after every move"},
    {"annotate", annotatecommand, "annotate FILE [--time S] [--out FILE] [--threads N]\n"
                                  "                         the engine's value after every move of every game, its\n"
                                  "                         line where a move lost (resumable)"},
    {"bench", benchcommand, "bench [DEPTH] [--threads N[,M...]] [--rounds R]\n"
                            "                         fixed-depth searches: node count and speed, or speeds compared"},
    {"analyze", analyzecommand, "analyze FEN [--depth D | --time S | --solve] [--hash MB] [--threads N]\n"
                                "                         the searched value and the static evaluation"},
    {"eval", evalcommand, "eval FEN               the terms of the static evaluation"},
    {"db", dbcommand, "db FEN [--dbpath DIR]  the endgame databases' value for the side to move, with its slice and index\n"
                      "  vorn db --info [--dbpath DIR]\n"
                      "                         what the databases' set-up found: files, blocks, cache"},
    {"command", commandcommand, "command TEXT           one engine command, e.g. \"set hashsize 256\":\n"
                                "                         its reply and result (settings persist)"},
    {"serve", servecommand, "serve [--port 8123] [--bind 127.0.0.1]\n"
                            "                         a board in the browser: play against the engine or watch it analyse"},
    {"book", bookcommand, "book build [--out FILE] [--positions N] [--time S] [--jobs J] [...]\n"
                          "                         grow the opening book with bookgen (resumable)\n"
                          "  vorn book show FEN [--book FILE]\n"
                          "                         what the book holds for a position and its successors"},
    {"about", aboutcommand, "about                  the engine's about text"},
    {"dbgen", dbgencommand, "dbgen --pieces N [--out DIR] [--threads T] | --plan N [--out DIR] | --verify DIR [--sample K]\n"
                            "                         generate the endgame databases (vorn dbgen --help)"},
};

void usage() {
    std::fprintf(stderr, "usage: vorn COMMAND [ARGUMENTS]\n\nFEN is a position text such as B:W21-32:B1-12, or start.\n\n");
    for (const subcommand& s : SUBCOMMANDS) std::fprintf(stderr, "  vorn %s\n", s.usage);
}

}  // namespace
}  // namespace vorn::cli

int main(int argc, char** argv) {
    using namespace vorn::cli;
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        usage();
        return argc < 2 ? 2 : 0;
    }
    arguments args(argv + 2, argv + argc);
    for (const subcommand& s : SUBCOMMANDS) {
        if (std::strcmp(argv[1], s.name) == 0) return s.run(args);
    }
    std::fprintf(stderr, "vorn: unknown command \"%s\"\n\n", argv[1]);
    usage();
    return 2;
}
