// vorn pdn: reads the games of a PDN file, replays and checks them, and
// says what is wrong with each.
#include <cstdio>

#include "board/fen.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/valuetext.h"
#include "game/pdn.h"
#include "game/pdnfile.h"
#include "game/record.h"

namespace vorn::cli {
namespace {

// What the games of a file add up to.
struct pdnsummary {
    // Each game adds to exactly one of blackwins, whitewins, draws, unfinished and noscore, so
    // these five sum to games. The bad count is separate: a bad game is still counted under its
    // result.
    int games = 0;
    int bad = 0;
    int plies = 0;
    int blackwins = 0;
    int whitewins = 0;
    int draws = 0;
    int unfinished = 0;
    int noscore = 0;
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};

void count(pdnsummary& s, const pdnrecord& g) {
    ++s.games;
    s.bad += g.sound ? 0 : 1;
    s.plies += static_cast<int>(g.moves.size());
    switch (resultoutcome(recordresult(g))) {
        case pdnoutcome::blackwins: ++s.blackwins; break;
        case pdnoutcome::whitewins: ++s.whitewins; break;
        case pdnoutcome::draw: ++s.draws; break;
        case pdnoutcome::noscore: ++s.noscore; break;
        // Any outcome not named above lands here, which keeps the five result counters summing to
        // the number of games.
        default: ++s.unfinished; break;
    }
    // The error flag is looked at first, then the note flag; a problem with neither set is a
    // warning. A problem therefore raises one counter only, even if both flags are set.
    for (const pdnproblem& p : g.problems) ++(p.error ? s.errors : p.note ? s.notes : s.warnings);
}

// "  3  2. 22-18  B:W...": the position after every move of the main line.
void printpositions(const pdnrecord& g) {
    position p = g.first;
    std::printf("  0  %s\n", positiontext(p).c_str());
    // When White begins, the half-move count is shifted by one, so that White's first move still
    // belongs to move 1. With i = 0, half is 1 and the number is 1 / 2 + 1 = 1, printed as "1...";
    // with i = 1, half is 2 and Black's reply is printed as "2.".
    const int whitefirst = g.first.color == WHITE ? 1 : 0;
    for (size_t i = 0; i < g.moves.size(); ++i) {
        const int half = static_cast<int>(i) + whitefirst;
        const std::string number = std::to_string(half / 2 + 1) + (p.color == BLACK ? "." : "...");
        // The move's text is taken from the position before the move, so this has to come ahead of
        // makemove; the position printed below is the one after it.
        const std::string text = recordtext(p, g.moves[i]);
        makemove(p, g.moves[i]);
        std::printf("  %zu  %s %s  %s\n", i + 1, number.c_str(), text.c_str(), positiontext(p).c_str());
    }
}

void printgame(const pdnrecord& g, bool positions) {
    const std::string result = recordresult(g);
    // The count for the whole line less the main line's moves: 47 plies in all with 40 in g.moves
    // print as "(and 7 in side lines)".
    const int sidelines = recordplies(g.line) - static_cast<int>(g.moves.size());
    std::printf("%s: %s%s, result %s%s%s\n", gamename(g).c_str(), pliestext(static_cast<int>(g.moves.size())).c_str(),
                sidelines > 0 ? (" (and " + std::to_string(sidelines) + " in side lines)").c_str() : "",
                result.c_str(), result == "*" ? " (unfinished)" : "", g.sound ? "" : "  BAD");
    for (const pdnproblem& p : g.problems) std::printf("  %s\n", problemmessage(g, p).c_str());
    if (positions) printpositions(g);
}

void printsummary(const pdnsummary& s) {
    std::printf("%d game%s, %d bad, %s; results: %d won by Black, %d won by White, %d drawn, %d unfinished",
                s.games, s.games == 1 ? "" : "s", s.bad, pliestext(s.plies).c_str(), s.blackwins, s.whitewins, s.draws, s.unfinished);
    if (s.noscore > 0) std::printf(", %d without a score (0-0)", s.noscore);
    std::printf("; %d error%s, %d warning%s", s.errors, s.errors == 1 ? "" : "s", s.warnings,
                s.warnings == 1 ? "" : "s");
    if (s.notes > 0) std::printf(", %d note%s", s.notes, s.notes == 1 ? "" : "s");
    std::printf("\n");
}

}  // namespace

int pdncommand(const arguments& args) {
    CLI::App app{"Reads the games of a PDN file, replays and checks them: players, result, plies, and what is\n"
                 "wrong with each. Exit status 1 when a game is bad or there is none.",
                 "vorn pdn"};
    setupcommand(app, "vorn pdn games.pdn --positions");
    std::string file;
    bool positions = false;
    app.add_option("FILE", file, "the PDN file")->required();
    app.add_flag("--positions", positions, "the position after every move of each game");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    std::string text, error;
    if (!loadpdnfile(file, text, error)) {
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return 2;
    }
    const std::vector<pdnrecord> games = readpdn(text);
    pdnsummary s;
    for (const pdnrecord& g : games) {
        printgame(g, positions);
        count(s, g);
    }
    printsummary(s);
    if (games.empty()) std::fprintf(stderr, "vorn: %s holds no game\n", file.c_str());
    // The sound flag of each game decides the status, not the printed count of errors. An empty
    // file still gets its summary of zeros and then fails, while a file that cannot be loaded has
    // already returned 2.
    return s.bad == 0 && !games.empty() ? 0 : 1;
}

}  // namespace vorn::cli
