// vorn annotate: the engine goes through every game of a PDN file and
// writes it back with its value after every move, and with a mark and its
// own line where the move played lost against its choice.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/runsettings.h"
#include "log/progress.h"
#include "game/pdn.h"
#include "game/pdnfile.h"
#include "game/record.h"
#include "interface/analyze.h"
#include "interface/state.h"
#include "platform/platform.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// A move that loses more than this against the engine's choice is marked
// '?' and gets the engine's line; one that turns a position that is not
// lost into a decided loss (beyond DECIDEDVALUE) is marked '??'.
constexpr int MISTAKEVALUE = 60;
constexpr int DECIDEDVALUE = 1900;
// The value of a position whose side to move has no move.
constexpr int NOMOVEVALUE = -2000;

// The first line of a state file: the format, then what the run is of.
constexpr char STATEFORMAT[] = "vorn annotate state 1";

// The deepest fixed depth of --depth.
constexpr int MAXANNOTATEDEPTH = 40;

struct annotateoptions {
    std::string input;
    std::string output;  // empty: the input's name with -annotated before its extension
    double seconds = 1;
    int depth = 0;    // plies a position is searched to instead of the time (0: by the time)
    int threads = 0;  // 0: the stored setting
    int evaluation = -1;  // -1: the stored setting; 0 hand-tuned, 1 learned
};

// The engine's verdict on one position: its value for the side to move and
// its line from there.
struct verdict {
    bool known = false;
    int value = 0;
    std::vector<move> line;
};

// The games to annotate, their positions and the verdicts found so far.
struct annotaterun {
    annotateoptions options;
    std::vector<pdnrecord> games;            // the games that read without error
    std::vector<std::vector<position>> positions;  // per game: the first, then the one after every move
    std::vector<std::vector<verdict>> verdicts;    // per game and position
    std::string statefile;
    std::string stateheader;
    int searched = 0;  // positions searched by this run
};

// The mistakes of one side in a game.
struct sidemistakes {
    int mistakes = 0;  // '?'
    int blunders = 0;  // '??'
    std::string moves;  // "4. 4-8? (-176), 12. 9-14?? (-1950)"
};

// The options: PARSED, or the exit status after a message.
int readoptions(const arguments& args, annotateoptions& o) {
    CLI::App app{"Goes through every game of a PDN file and writes it back with the engine's value after\n"
                 "every move, and with a mark and its own line where a move lost against its choice.\n"
                 "Resumable: a run stopped part-way goes on where it stopped.",
                 "vorn annotate"};
    setupcommand(app, "vorn annotate games.pdn --time 2 --out games-annotated.pdn");
    std::string timetext, threadstext;
    app.add_option("FILE", o.input, "the PDN file")->required();
    auto* timeoption = app.add_option("--time", timetext, "seconds a position")->default_str("1")->type_name("S");
    // A fixed depth on one thread searches the same way every run.
    app.add_option("--depth", o.depth, "plies a position is searched to instead of the time (the same every run)")
        ->check(CLI::Range(1, MAXANNOTATEDEPTH))
        ->type_name("D")
        ->excludes(timeoption);
    app.add_option("--out", o.output, "the annotated file (default: FILE's name with -annotated)")->type_name("FILE");
    app.add_option("--threads", threadstext, "search threads (default: the stored Threads)")->type_name("N");
    app.add_option("--eval", o.evaluation, "evaluation, 0: hand-tuned, 1: learned (default: the stored Evaluation)")
        ->check(CLI::Range(0, 1))
        ->type_name("N");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (!timetext.empty() && !readseconds(timetext, o.seconds)) return EXITUSAGE;
    if (!threadstext.empty() && !readthreads(threadstext, o.threads)) return EXITUSAGE;
    if (o.output.empty()) {
        const std::filesystem::path in(o.input);
        o.output = (in.parent_path() / (in.stem().string() + "-annotated" + in.extension().string())).string();
    }
    return PARSED;
}

uint64_t texthash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// The games that read without error, with their positions; the others are
// named on the standard error and left out.
int selectgames(annotaterun& run, const std::string& text) {
    int leftout = 0;
    for (pdnrecord& g : readpdn(text)) {
        if (!g.sound) {
            for (const pdnproblem& p : g.problems) {
                if (p.error) std::fprintf(stderr, "vorn: %s; the game is left out\n", problemmessage(g, p).c_str());
            }
            ++leftout;
            continue;
        }
        std::vector<position> line{g.first};
        for (const move& m : g.moves) line.push_back(aftermove(line.back(), m));
        run.verdicts.emplace_back(line.size());
        run.positions.push_back(std::move(line));
        run.games.push_back(std::move(g));
    }
    return leftout;
}

// The moves of a status line's "pv " part: five characters a move, squares
// below 10 padded with a space; the line ends at the first text that is no
// legal move.
std::vector<move> statusline(const std::string& status, position p) {
    std::vector<move> line;
    const size_t at = status.find(" pv ");
    if (at == std::string::npos) return line;
    for (size_t i = at + 4; i + 5 <= status.size(); i += 6) {
        std::string text;
        for (const char c : status.substr(i, 5)) {
            if (c != ' ') text += c;
        }
        move m{};
        if (!parsemove(p, text, m)) break;
        line.push_back(m);
        makemove(p, m);
    }
    return line;
}

verdict search(const position& p, double seconds, int depth) {
    verdict v;
    v.known = true;
    movelist list;
    if (legalmoves(p, list) == 0) {
        v.value = NOMOVEVALUE;
        return v;
    }
    char status[STATUSTEXTSIZE] = "";
    int32_t staticvalue = 0;
    // The engine's console messages are hidden (or on standard error) in
    // every command: the progress bar and the report stay readable.
    v.value = depth > 0 ? analyzebody(p, ANALYZE_DEPTH, depth, 0, &staticvalue, status)
                        : analyzebody(p, ANALYZE_TIME, 0, seconds, &staticvalue, status);
    v.line = statusline(status, p);
    return v;
}

// State lines: "game ply value move move ...", the moves in record notation.
std::string stateline(int game, int ply, const verdict& v, position p) {
    std::string line = std::to_string(game) + " " + std::to_string(ply) + " " + std::to_string(v.value);
    for (const move& m : v.line) {
        line += " ";
        line += recordtext(p, m);
        makemove(p, m);
    }
    return line + "\n";
}

bool readstateline(annotaterun& run, const std::string& text) {
    std::istringstream words(text);
    size_t game = 0, ply = 0;
    verdict v;
    if (!(words >> game >> ply >> v.value) || game >= run.games.size() || ply >= run.positions[game].size()) {
        return false;
    }
    position p = run.positions[game][ply];
    for (std::string t; words >> t;) {
        move m{};
        if (!parsemove(p, t, m)) return false;
        v.line.push_back(m);
        makemove(p, m);
    }
    v.known = true;
    run.verdicts[game][ply] = v;
    return true;
}

// The verdicts of an earlier run of the same input at the same time; lines
// the interruption cut short are left out. Returns how many were read.
int loadstate(annotaterun& run) {
    std::ifstream in(run.statefile, std::ios::binary);
    if (!in) return 0;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const size_t headerend = text.find('\n');
    if (headerend == std::string::npos || text.substr(0, headerend) != run.stateheader) {
        std::fprintf(stderr, "vorn: %s is of another file or time; annotating from the start\n", run.statefile.c_str());
        return 0;
    }
    int loaded = 0;
    size_t at = headerend + 1;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        loaded += readstateline(run, text.substr(at, end - at)) ? 1 : 0;
    }
    return loaded;
}

// Searches every position still without a verdict, each one noted in the
// state file as soon as it is known.
bool searchpositions(annotaterun& run) {
    const bool resumed = loadstate(run) > 0;
    std::FILE* state = std::fopen(run.statefile.c_str(), resumed ? "ab" : "wb");
    if (state == nullptr) {
        std::fprintf(stderr, "vorn: cannot write %s: %s\n", run.statefile.c_str(), std::strerror(errno));
        return false;
    }
    if (!resumed) std::fprintf(state, "%s\n", run.stateheader.c_str());
    uint64_t total = 0, done = 0;
    for (const std::vector<verdict>& game : run.verdicts) {
        total += game.size();
        for (const verdict& v : game) done += v.known ? 1 : 0;
    }
    if (resumed) std::fprintf(stderr, "vorn: resuming: %" PRIu64 " of %" PRIu64 " positions searched before\n", done, total);
    // The stored settings, with --threads and --eval over them for this run.
    runsettings settings;
    settings.threads = run.options.threads;
    settings.evaluation = run.options.evaluation;
    if (applysettings(settings) != 0) return false;
    progressbar bar("annotate", total, "positions");
    bar.skip(done);
    for (size_t g = 0; g < run.games.size(); ++g) {
        for (size_t i = 0; i < run.positions[g].size(); ++i) {
            verdict& v = run.verdicts[g][i];
            if (v.known) continue;
            v = search(run.positions[g][i], run.options.seconds, run.options.depth);
            ++run.searched;
            std::fputs(stateline(static_cast<int>(g), static_cast<int>(i), v, run.positions[g][i]).c_str(), state);
            std::fflush(state);
            bar.add(1);
        }
    }
    bar.finish();
    return std::fclose(state) == 0;
}

std::string valuetext(int value) {
    std::string text = value > 0 ? "+" : "";
    text += std::to_string(value);
    if (value > DECIDEDVALUE) text += " (won)";
    if (value < -DECIDEDVALUE) text += " (lost)";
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
    if (!side.moves.empty()) side.moves.front().comments.push_back(valuetext(v.value));
    return side;
}

std::string moveref(const pdnrecord& g, size_t ply, const position& p, const pdnmove& m) {
    const int half = static_cast<int>(ply) + (g.first.color == WHITE ? 1 : 0);
    return std::to_string(half / 2 + 1) + (p.color == BLACK ? ". " : "... ") + recordtext(p, m.m) + m.mark;
}

// One move's value in a comment, and where it lost against the engine's
// choice, its mark and the engine's line. Returns whether it was a mistake.
bool annotatemove(pdnmove& m, const verdict& before, const verdict& after) {
    const int best = before.value;
    const int played = -after.value;
    m.comments.insert(m.comments.begin(), valuetext(played));
    const bool enginechoice = !before.line.empty() && before.line.front() == m.m;
    if (enginechoice || before.line.empty() || best - played <= MISTAKEVALUE) return false;
    m.mark = played < -DECIDEDVALUE && best >= -DECIDEDVALUE ? "??" : "?";
    m.variations.insert(m.variations.begin(), engineline(before));
    return true;
}

std::string sidesummary(const char* side, const sidemistakes& s) {
    if (s.mistakes + s.blunders == 0) return std::string(side) + " no mistakes";
    const int n = s.mistakes + s.blunders;
    return std::string(side) + " " + std::to_string(n) + (n == 1 ? " mistake (" : " mistakes (") + s.moves + ")";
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
        if (!annotatemove(m, verdicts[i], verdicts[i + 1])) continue;
        sidemistakes& side = positions[i].color == BLACK ? black : white;
        ++(m.mark == "??" ? side.blunders : side.mistakes);
        if (!side.moves.empty()) side.moves += ", ";
        side.moves += moveref(out, i, positions[i], m) + " " + valuetext(-verdicts[i + 1].value) + ", " +
                      recordtext(positions[i], verdicts[i].line.front()) + " " + valuetext(verdicts[i].value);
    }
    char how[48];
    if (run.options.depth > 0) {
        std::snprintf(how, sizeof how, "depth %d", run.options.depth);
    } else {
        std::snprintf(how, sizeof how, "%g s a position", run.options.seconds);
    }
    const std::string summary = sidesummary("Black", black) + "; " + sidesummary("White", white);
    out.line.comments.push_back("Vorn, " + std::string(how) + ": " + summary);
    settag(out, "Annotator", "Vorn");
    std::printf("%s: %d plies; %s\n", gamename(out).c_str(), static_cast<int>(out.moves.size()), summary.c_str());
    return out;
}

// The annotated games go to a temporary file first, which takes the
// output's name only when it is complete.
bool writeoutput(const annotaterun& run) {
    const std::string partial = run.options.output + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (size_t g = 0; g < run.games.size(); ++g) out << writepdn(annotategame(run, g));
        if (!out) {
            std::fprintf(stderr, "vorn: cannot write %s\n", partial.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, run.options.output, error);
    if (error) {
        std::fprintf(stderr, "vorn: cannot rename %s to %s: %s\n", partial.c_str(), run.options.output.c_str(),
                     error.message().c_str());
        return false;
    }
    std::filesystem::remove(run.statefile, error);
    return true;
}

}  // namespace

int annotatecommand(const arguments& args) {
    annotaterun run;
    if (const int status = readoptions(args, run.options); status != PARSED) return status;
    std::string text, error;
    if (!loadpdnfile(run.options.input, text, error)) {
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return 2;
    }
    const int leftout = selectgames(run, text);
    if (run.games.empty()) {
        std::fprintf(stderr, "vorn: %s holds no game that can be annotated\n", run.options.input.c_str());
        return 1;
    }
    // A run resumes only the verdicts of the same searches: the same time or
    // depth, and the same evaluation where --eval chose one.
    const std::string depth = run.options.depth > 0 ? " depth " + std::to_string(run.options.depth) : "";
    const std::string evaluation = run.options.evaluation >= 0 ? " eval " + std::to_string(run.options.evaluation) : "";
    char header[160];
    std::snprintf(header, sizeof header, "%s %016" PRIx64 " %zu %g%s%s", STATEFORMAT, texthash(text), text.size(),
                  run.options.seconds, depth.c_str(), evaluation.c_str());
    run.stateheader = header;
    run.statefile = run.options.output + ".state";
    const double start = platform::milliseconds();
    if (!searchpositions(run) || !writeoutput(run)) return 1;
    const double seconds = (platform::milliseconds() - start) / 1000;
    std::printf("%d games annotated in %s, %d positions searched in %.1f s: %.2f positions/s\n",
                static_cast<int>(run.games.size()), run.options.output.c_str(), run.searched, seconds,
                seconds > 0 ? run.searched / seconds : 0.0);
    return leftout == 0 ? 0 : 1;
}

}  // namespace vorn::cli
