// vorn: the command-line host of the Vorn checkers engine.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "game/positionreader.h"
#include "interface/commands.h"
#include "interface/connect.h"
#include "interface/hostboard.h"
#include "interface/settings.h"

#ifndef VORN_PROGRAM_VERSION
#define VORN_PROGRAM_VERSION "1.0"
#endif

namespace vorn::cli {

// Prints the reason itself, so callers just return EXITUSAGE.
bool readposition(const std::string& text, position& p) {
    std::string error;
    if (!readpositionorstart(text, p, error)) {
        std::fprintf(stderr, "vorn: bad position \"%s\": %s\n", text.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The upper limit is asked from the engine at run time, so the same count can be accepted on one
// machine and refused on another. On failure threads keeps its value.
bool readthreads(const std::string& text, int& threads) {
    if (!readint(text, 1, maxthreads(), threads)) {
        std::fprintf(stderr, "vorn: the thread count \"%s\" is not a number from 1 to %d (the processors here)\n",
                     text.c_str(), static_cast<int>(maxthreads()));
        return false;
    }
    return true;
}

namespace {

// run gets the words after the command's name, and what it returns becomes the program's exit
// status.
struct subcommand {
    const char* name;
    int (*run)(const arguments&);
    const char* summary;
};

// The one table behind the help list, the lookup and the spelling suggestion, so a new command
// needs its entry here and nowhere else in these functions. The order is that of the help, and it
// also settles ties in nearestcommand.
constexpr subcommand SUBCOMMANDS[] = {
    {"move", movecommand, "choose a move for a position (Ctrl-C or a line on input: move now)"},
    {"analyze", analyzecommand, "the searched value and line of a position, or of its best moves"},
    {"eval", evalcommand, "the terms of the static evaluation"},
    {"moves", movescommand, "the legal moves in generation order"},
    {"perft", perftcommand, "count move sequences for depths 1..DEPTH"},
    {"db", dbcommand, "the endgame databases' value of a position and of its moves; --info: their set-up"},
    {"play", playcommand, "a game of the engine against itself"},
    {"match", matchcommand, "games between two engine libraries, both colours of each opening"},
    {"pdn", pdncommand, "replay and check the games of a PDN file"},
    {"annotate", annotatecommand, "the engine's value after every move of every game of a PDN file"},
    {"bench", benchcommand, "fixed-depth searches: node count and speed, or speeds compared"},
    {"book", bookcommand, "grow the opening book (book build) or show what it holds (book show)"},
    {"dbgen", dbgencommand, "generate the endgame databases"},
    {"selfplay", selfplaycommand, "games of the engine against itself for the learned evaluation's trainer"},
    {"label", labelcommand, "self-play positions labelled by a deeper search for the learned evaluation's trainer"},
    {"train", traincommand, "the learned evaluation's weights from self-play positions"},
    {"serve", servecommand, "a board in the browser: play against the engine or watch it analyse"},
    {"settings", settingscommand, "the stored settings and where they are stored"},
    {"command", commandcommand, "the raw engine channel: one engine command as a host sends it"},
    {"about", aboutcommand, "the engine's about text"},
};

// The stream is the caller's choice: standard output when help was asked for, standard error when
// the command is missing.
void printcommands(std::FILE* out) {
    std::fprintf(out,
                 "usage: vorn [--verbose] COMMAND [ARGUMENTS]\n"
                 "       vorn --version\n\n"
                 "FEN is a position text such as B:W21-32:B1-12, or start.\n"
                 "Standard output carries each command's answer; --verbose shows the engine's\n"
                 "console messages on standard error.\n\nCommands:\n");
    for (const subcommand& s : SUBCOMMANDS) std::fprintf(out, "  %-10s %s\n", s.name, s.summary);
    std::fprintf(out, "\n'vorn COMMAND --help' gives a command's options, defaults and an example.\n");
}

void printversion() {
    char reply[REPLYSIZE] = "";
    enginecommandtext("name", reply);
    std::printf("vorn %s (engine %s)\n", VORN_PROGRAM_VERSION, reply);
}

// The edits that turn one word into the other.
size_t editdistance(const std::string& a, const std::string& b) {
    // One row of the usual edit distance table is enough. After step i, row[j] is the distance
    // between the first i letters of a and the first j of b; the start row is the cost of
    // inserting j letters.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Kept before it is overwritten, since the next column needs it as its diagonal: the
            // value of the previous row one column back. Equal letters take the diagonal free of
            // charge, so "evl" to "eval" costs 1, while two swapped letters as in "mvoe" cost 2.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const subcommand* nearestcommand(const std::string& name) {
    const subcommand* nearest = nullptr;
    size_t best = 0;
    for (const subcommand& s : SUBCOMMANDS) {
        const size_t d = editdistance(name, s.name);
        // Strictly less, so of two equally near names the earlier in the table stays.
        if (nearest == nullptr || d < best) {
            nearest = &s;
            best = d;
        }
    }
    // A name too far off gets no suggestion. "analyse" has 7 letters and allows 3 edits, so
    // "analyze" at distance 1 is offered; short names are allowed 2, and "xyz" at 3 from its
    // nearest gets none.
    return best <= std::max<size_t>(2, name.size() / 2) ? nearest : nullptr;
}

const subcommand* findcommand(const std::string& name) {
    for (const subcommand& s : SUBCOMMANDS) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

int unknowncommand(const std::string& name) {
    std::fprintf(stderr, "vorn: unknown command \"%s\"", name.c_str());
    if (const subcommand* s = nearestcommand(name)) std::fprintf(stderr, "; did you mean \"%s\"?", s->name);
    std::fprintf(stderr, "\nRun 'vorn help' for the commands.\n");
    return EXITUSAGE;
}

}  // namespace
}  // namespace vorn::cli

int main(int argc, char** argv) {
    using namespace vorn::cli;
    std::vector<std::string> words(argv + 1, argv + argc);
    bool verbose = false;
    // These are taken off only in front of the command; after it, the same words belong to the
    // command's own options. Repeating them does no more than giving one.
    while (!words.empty() && (words.front() == "--verbose" || words.front() == "-v")) {
        verbose = true;
        words.erase(words.begin());
    }
    // Comes before the first call that can reach the engine, --version included, so that its
    // console messages are already routed when they appear.
    routeconsole(verbose);
    // A missing book or missing databases are said once, on standard error.
    vorn::tellmissingdata(true);
    if (words.empty()) {
        printcommands(stderr);
        return EXITUSAGE;
    }
    const std::string name = words.front();
    arguments args(words.begin() + 1, words.end());
    if (name == "--version" || name == "-V") {
        printversion();
        return 0;
    }
    if (name == "help" || name == "--help" || name == "-h") {
        if (args.empty()) {
            printcommands(stdout);
            return 0;
        }
        const subcommand* s = findcommand(args[0]);
        // The command prints its own help, so there is no second text to keep in step with its
        // options. Words after the first are ignored.
        return s != nullptr ? s->run({"--help"}) : unknowncommand(args[0]);
    }
    // Reached after the options known here have been dealt with. A word with a leading dash gets
    // its own message, without the spelling suggestion that unknowncommand would try.
    if (name.rfind("-", 0) == 0) {
        std::fprintf(stderr, "vorn: unknown option \"%s\" before the command\nRun 'vorn help' for the commands.\n",
                     name.c_str());
        return EXITUSAGE;
    }
    const subcommand* s = findcommand(name);
    return s != nullptr ? s->run(args) : unknowncommand(name);
}
