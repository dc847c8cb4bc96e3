// vorn annotate's output: the games written back with the engine's values,
// marks and lines beside what the player wrote, and the games it could not
// read copied through as they stand.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/annotaterun.h"
#include "cli/valuetext.h"
#include "game/record.h"
#include "platform/platform.h"
#include "search/score.h"

namespace vorn::cli {
namespace {

// A move that loses more than this against the engine's choice is marked
// '?' and gets the engine's line; one that turns a position that is not
// lost into a decided loss (beyond DECIDEDSCORE) is marked '??'.
constexpr int MISTAKEVALUE = 60;

// The name the engine signs its comments and the Annotator tag with.
constexpr char ANNOTATOR[] = "Vorn";

// The mistakes of one side in a game.
struct sidemistakes {
    int count = 0;
    std::string moves;  // "4. 4-8? (-1.95; 9-13 was better), 12. 9-14?? (loss in 7 plies; 10-15 was better)"
};

// One move's value for the side that moved, as a comment: the engine's
// units, with the decided values said.
std::string unitstext(int value) {
    std::string text = value > 0 ? "+" : "";
    text += std::to_string(value);
    if (value > DECIDEDSCORE) text += " (won)";
    if (value < -DECIDEDSCORE) text += " (lost)";
    return text;
}

// The engine's line as a side line, its value after its first move.
pdnline engineline(const verdict& v) {
    pdnline side;
    for (const move& m : v.line) {
        pdnmove em;
        em.m = m;
        side.moves.push_back(em);
    }
    if (!side.moves.empty()) side.moves.front().comments.push_back(unitstext(v.value));
    return side;
}

// "12... 31-27?": the move by its number and side, with the engine's mark.
std::string moveref(const pdnrecord& g, size_t ply, const position& p, const move& m, const std::string& mark) {
    const int half = static_cast<int>(ply) + (g.first.color == WHITE ? 1 : 0);
    return std::to_string(half / 2 + 1) + (p.color == BLACK ? ". " : "... ") + recordtext(p, m) + mark;
}

// The engine's mark for the move played: "?" for a mistake, "??" for a move
// into a lost position, empty when the move is good enough.
std::string enginemark(const move& played, const verdict& before, int playedvalue) {
    const bool enginechoice = !before.line.empty() && before.line.front() == played;
    if (enginechoice || before.line.empty() || before.value - playedvalue <= MISTAKEVALUE) return "";
    return playedvalue < -DECIDEDSCORE && before.value >= -DECIDEDSCORE ? "??" : "?";
}

// One move's value in a comment, and where it lost against the engine's
// choice the engine's mark and its line. What the player wrote stays: a
// mark of their own keeps its place, and the engine's verdict goes beside
// it in a comment signed with its name. Returns the engine's mark.
std::string annotatemove(pdnmove& m, const position& p, const verdict& before, const verdict& after) {
    const int played = valueofmove(after.value);
    m.comments.insert(m.comments.begin(), unitstext(played));
    const std::string mark = enginemark(m.m, before, played);
    if (mark.empty()) return mark;
    if (m.mark.empty()) {
        m.mark = mark;
    } else if (m.mark != mark) {
        m.comments.insert(m.comments.begin() + 1, std::string(ANNOTATOR) + ": " + mark + ", " +
                                                      recordtext(p, before.line.front()) + " was better");
    }
    m.variations.insert(m.variations.begin(), engineline(before));
    return mark;
}

std::string sidesummary(const char* side, const sidemistakes& s) {
    if (s.count == 0) return std::string(side) + " no mistakes";
    return std::string(side) + " " + std::to_string(s.count) + (s.count == 1 ? " mistake: " : " mistakes: ") + s.moves;
}

// Vorn after the annotators the game names already.
std::string annotators(const pdnrecord& g) {
    const std::string given = tagvalue(g, "Annotator");
    if (given.empty() || given == "?" || given == "-") return ANNOTATOR;
    if (given.find(ANNOTATOR) != std::string::npos) return given;
    return given + ", " + ANNOTATOR;
}

// The game with the engine's values, marks and lines, and its summary in a
// comment before the first move and on the standard output.
pdnrecord annotategame(const annotaterun& run, size_t g) {
    pdnrecord out = run.games[g];
    const std::vector<position>& positions = run.positions[g];
    const std::vector<verdict>& verdicts = run.verdicts[g];
    sidemistakes black, white;
    for (size_t i = 0; i < out.line.moves.size(); ++i) {
        pdnmove& m = out.line.moves[i];
        const std::string mark = annotatemove(m, positions[i], verdicts[i], verdicts[i + 1]);
        if (mark.empty()) continue;
        sidemistakes& side = positions[i].color == BLACK ? black : white;
        ++side.count;
        if (!side.moves.empty()) side.moves += ", ";
        side.moves += moveref(out, i, positions[i], m.m, mark) + " (" + valuetext(valueofmove(verdicts[i + 1].value)) +
                      "; " + recordtext(positions[i], verdicts[i].line.front()) + " was better)";
    }
    char how[48];
    if (run.options.depth > 0) {
        std::snprintf(how, sizeof how, "depth %d", run.options.depth);
    } else {
        std::snprintf(how, sizeof how, "%g s a position", run.options.seconds);
    }
    const std::string summary = sidesummary("Black", black) + "; " + sidesummary("White", white);
    out.line.comments.push_back(std::string(ANNOTATOR) + ", " + how + ": " + summary);
    settag(out, "Annotator", annotators(out));
    std::printf("%s: %s; %s\n", gamename(out).c_str(), pliestext(static_cast<int>(out.moves.size())).c_str(),
                summary.c_str());
    return out;
}

// Why a game was not annotated, as a comment: its errors, without the
// braces that would end the comment.
std::string notannotatedcomment(const pdnrecord& g) {
    std::string why;
    for (const pdnproblem& p : g.problems) {
        if (!p.error) continue;
        if (!why.empty()) why += "; ";
        why += p.text;
        if (p.line > 0) why += " (line " + std::to_string(p.line) + ")";
    }
    for (char& c : why) {
        if (c == '{' || c == '}') c = c == '{' ? '(' : ')';
    }
    std::string comment = "{";
    comment.append(ANNOTATOR).append(" did not annotate this game: ");
    comment.append(why.empty() ? "it cannot be read" : why).append("}\n");
    return comment;
}

// A game that cannot be read, as the input has it, with the comment before
// its moves; it ends with a blank line, as the written games do.
std::string copiedgame(const std::string& text, const pdnrecord& g) {
    const size_t begin = std::min(g.textbegin, text.size());
    const size_t moves = std::min(std::max(g.movesbegin, begin), text.size());
    const size_t end = std::min(std::max(g.textend, moves), text.size());
    std::string copy = text.substr(begin, moves - begin) + notannotatedcomment(g) + text.substr(moves, end - moves);
    while (copy.size() < 2 || copy.compare(copy.size() - 2, 2, "\n\n") != 0) copy += '\n';
    return copy;
}

}  // namespace

int selectgames(annotaterun& run, const std::string& text) {
    int leftout = 0;
    for (pdnrecord& g : readpdn(text)) {
        if (!g.sound) {
            for (const pdnproblem& p : g.problems) {
                if (p.error) {
                    std::fprintf(stderr, "vorn: %s; the game is copied unannotated\n", problemmessage(g, p).c_str());
                }
            }
            run.unread.push_back(std::move(g));
            run.order.push_back(false);
            ++leftout;
            continue;
        }
        std::vector<position> line{g.first};
        for (const move& m : g.moves) line.push_back(aftermove(line.back(), m));
        run.verdicts.emplace_back(line.size());
        run.positions.push_back(std::move(line));
        run.games.push_back(std::move(g));
        run.order.push_back(true);
    }
    return leftout;
}

// The annotated games go to a temporary file first, which takes the
// output's name only when it is complete and on the disk.
bool writeoutput(const annotaterun& run) {
    const std::string partial = run.options.output + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        size_t annotated = 0, unread = 0;
        for (const bool read : run.order) {
            out << (read ? writepdn(annotategame(run, annotated++)) : copiedgame(run.text, run.unread[unread++]));
        }
        out.flush();
        if (!out) {
            std::fprintf(stderr, "vorn: cannot write %s\n", run.options.output.c_str());
            return false;
        }
    }
    std::string problem;
    if (!platform::renamedurably(partial, run.options.output, problem)) {
        std::fprintf(stderr, "vorn: %s\n", problem.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::remove(run.statefile, error);
    return true;
}

}  // namespace vorn::cli
