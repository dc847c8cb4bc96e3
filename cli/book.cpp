// vorn book: the opening book's builder and what the book holds for a
// position.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "book/booklookup.h"
#include "book/booktable.h"
#include "cli/bookbuild.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "interface/connect.h"
#include "interface/hostboard.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

// The book file as the engine finds it: below the working directory, else
// beside the program.
// The book the engine would load: the first of its places that opens, else
// the first place, to name in the message.
std::string defaultbook() {
    const std::vector<std::string> places = bookpaths();
    for (const std::string& place : places) {
        if (std::ifstream(place)) return place;
    }
    // With no places at all, front() would have nothing to return, so the bare BOOKFILE name
    // stands in and the later open decides whether it exists.
    return places.empty() ? std::string(BOOKFILE) : places.front();
}

// Loads the file into the engine's own book, so that the lookups below answer as they would in
// play, and takes it out again at the end. Each check that can fail comes before installbook, so
// an early return leaves nothing to reset.
int showcommand(const arguments& args) {
    CLI::App app{"What the opening book holds for a position: its move, value and depth, and each successor's.",
                 "vorn book show"};
    setupcommand(app, "vorn book show start");
    std::string fen, bookfile;
    app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start")->required();
    app.add_option("--book", bookfile, "the book file (default: the one the engine finds)")->type_name("FILE");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    position p;
    if (!readposition(fen, p)) return EXITUSAGE;
    const std::string file = !bookfile.empty() ? bookfile : defaultbook();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vorn: cannot read %s\n", file.c_str());
        return 1;
    }
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of reading the file.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<bookentry> entries;
    std::string problem;
    if (!parsebook(bytes, entries, problem)) {
        std::fprintf(stderr, "vorn: %s: %s\n", file.c_str(), problem.c_str());
        return 1;
    }
    // The entries are moved away here; from now on the book is read only through the installed
    // one.
    installbook(std::move(entries), file);
    std::printf("book %s: %u slots, %d used\n", file.c_str(), book.count, book.used);

    movelist list;
    const int n = legalmoves(p, list);
    const bookentry* root = probebook(p);
    if (root == nullptr) {
        std::printf("%s is not in the book\n", positiontext(p).c_str());
    } else {
        // The index counts in the order of legalmoves, so it means something only against this
        // list; one of n or more is reported instead of read past the moves.
        const int index = bookmoveindex(root->data);
        std::printf("%s: move %s (index %d), value %d, depth %d\n", positiontext(p).c_str(),
                    index < n ? movestring(list.moves[index], p).c_str() : "(no such move)", index,
                    bookvalue(root->data), bookdepth(root->data));
    }
    bookchoice choices[MAXMOVES];
    bookchoices(p, choices);
    std::printf("successors, in the order of the book's choice:\n");
    for (int i = 0; i < n; ++i) {
        // The choices come in the book's order, and c.index leads back to the generated move: if
        // the first choice has index 3, the first line shows list.moves[3].
        const bookchoice& c = choices[i];
        const std::string text = movestring(list.moves[c.index], p);
        if (c.value == NOTINBOOK) std::printf("  %-8s not in the book\n", text.c_str());
        else std::printf("  %-8s value %5d  depth %3d\n", text.c_str(), c.value, c.depth);
    }
    // Comes last because root and the lookups above depend on the installed book.
    resetbook();
    return 0;
}

}  // namespace

int bookcommand(const arguments& args) {
    CLI::App app{"The opening book: grow it, or show what it holds.", "vorn book"};
    setupcommand(app, "vorn book show start");
    std::string what;
    app.add_option("ACTION", what, "build or show; 'vorn book ACTION --help' gives its options")
        ->required()
        ->check(CLI::IsMember({"build", "show"}));
    app.allow_extras();
    // The empty test must come first, as args[0] is read after it. "--help" is handled here, while
    // "show --help" passes on "--help" alone to showcommand.
    const bool own = args.empty() || args[0].rfind("-", 0) == 0;
    if (own) return parsecommand(app, args);
    const arguments rest(args.begin() + 1, args.end());
    if (args[0] == "build") return bookbuildcommand(rest);
    if (args[0] == "show") return showcommand(rest);
    // Reached by a first word such as "list", which the IsMember check above never sees because
    // app does not parse on this path.
    return usageerror(app, "ACTION " + args[0] + ": not build or show");
}

}  // namespace vorn::cli
