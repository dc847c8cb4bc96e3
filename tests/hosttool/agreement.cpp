// Loads the engine library as a host does (LoadLibrary on Windows, dlopen
// elsewhere) and prints, one line each, answers that depend on nothing but
// the positions asked about: perft counts, static evaluations, searches to
// a fixed depth of positions from seeded random play and of every move's
// successor, bookgen's value of every move; then the answers of a small
// database set it writes. The Linux library and the Windows DLL must print
// the same lines; the Windows tests compare them.
//
//   agreement LIBRARY
//
// Every line of the comparison starts with "@ "; the engine's own console
// output comes in between and is not compared. The last line is "@ end".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/enginelibrary.h"
#include "interface/hostboard.h"
#include "tests/dbtestset.h"
#include "interface/vorn.h"
#include "tests/hosttool/playout.h"

namespace {

vorn::enginecommandfunction enginecommand = nullptr;
vorn::analyzefunction analyze = nullptr;
vorn::bookgenfunction bookgen = nullptr;

bool load(const char* path) {
    vorn::enginelibrary library;
    std::string error;
    const unsigned needed = vorn::EXPORT_ENGINECOMMAND | vorn::EXPORT_ANALYZE | vorn::EXPORT_BOOKGEN;
    if (!vorn::loadengine(path, needed, library, error)) return false;
    enginecommand = library.enginecommand;
    analyze = library.analyze;
    bookgen = library.bookgen;
    return true;
}

std::string oneline(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            out += "\\n";
        } else if (*c == '\t') {
            out += "\\t";
        } else if (*c != '\r') {
            out += *c;
        }
    }
    return out;
}

// Each line starts on a line of its own: the engine's console output ends
// without a line feed.
void say(const std::string& line) {
    std::printf("\n@ %s\n", line.c_str());
    std::fflush(stdout);
}

void command(const std::string& text) {
    char reply[VORN_REPLYSIZE] = "(untouched)";
    const int result = enginecommand(text.c_str(), reply);
    say(text + " -> " + std::to_string(result) + " " + oneline(reply));
}

std::string searched(const vorn::position& p, int depth) {
    const vorn_position q{p.blackmen, p.blackkings, p.whitemen, p.whitekings, p.color};
    int evaluation = 12345;
    const int value = analyze(&q, nullptr, VORN_ANALYZE_DEPTH, depth, 0.0, &evaluation);
    return std::to_string(value) + " static " + std::to_string(evaluation);
}

// bookgen to a fixed depth: the number of moves, the best value and each
// move's value in generation order.
std::string generated(const vorn::position& p, int mode, int depth) {
    const unsigned int pieces[4] = {p.blackmen, p.blackkings, p.whitemen, p.whitekings};
    int n = -1;
    int values[VORN_BOOKGENMOVES] = {};
    const int best = bookgen(pieces, p.color, &n, values, mode, depth, 0.0);
    char text[VORN_BOOKGENMOVES * 8 + 64];
    size_t used = static_cast<size_t>(std::snprintf(text, sizeof text, "%d moves, best %d:", n, best));
    for (int i = 0; i < n && used < sizeof text; ++i)
        used += static_cast<size_t>(std::snprintf(text + used, sizeof text - used, " %d", values[i]));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !load(argv[1])) {
        std::printf("\n@ cannot load the engine library %s\n", argc > 1 ? argv[1] : "(none named)");
        return 1;
    }
    command("set hashsize 16");
    // No databases on either side: a database beside one of the libraries
    // would change its answers.
    command("set dbpath no-databases-here");
    // The evaluation's tables are built by the initialisation.
    command("initvorn");

    // Positions from the opening to the endgame, many with kings.
    const std::vector<vorn::position> positions = vorn::hosttest::playedpositions(20201, 30, 4, 9);
    command("perft " + vorn::positiontext(vorn::startposition()) + " 6");
    for (size_t i = 0; i < positions.size(); i += 6) command("perft " + vorn::positiontext(positions[i]) + " 6");
    for (const vorn::position& p : positions) command("staticevaluation " + vorn::positiontext(p));

    // The value at depth 9, and for the choice of move the value of every
    // successor at depth 7, in generation order.
    for (const vorn::position& p : positions) {
        say(vorn::positiontext(p) + " depth 9: " + searched(p, 9));
        for (const vorn::position& q : vorn::hosttest::successors(p)) {
            say("  " + vorn::positiontext(q) + " depth 7: " + searched(q, 7));
        }
    }
    // bookgen by depth, and on a won position until the value is decided.
    say("bookgen start depth 7: " + generated(vorn::startposition(), VORN_BOOKGEN_DEPTH, 7));
    for (size_t i = 0; i < positions.size(); i += 5) {
        say("bookgen " + vorn::positiontext(positions[i]) + " depth 5: " +
            generated(positions[i], VORN_BOOKGEN_DEPTH, 5));
    }
    vorn::position won{};
    std::string error;
    vorn::parsepositiontext("B:W14:B10", won, error);
    say("bookgen " + vorn::positiontext(won) + " decided: " + generated(won, 2, 0));

    // The same database files on both sides, written here: their values
    // through the static evaluation's database line.
    const std::string folder = "agreement-databases";
    vorn::testing::writetestset(folder);
    command("set dbpath " + folder);
    command("initvorn");
    for (const auto& file : vorn::testing::testsetslices()) {
        for (const vorn::testing::testslice& s : file) {
            for (uint32_t i = 0; i < vorn::slicesize(s.key); i += 541) {
                vorn::position p{};
                if (vorn::positionfromindex(s.key, i, p)) command("staticevaluation " + vorn::positiontext(p));
            }
        }
    }
    command("exit");
    command("set dbpath");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    say("end");
    return 0;
}
