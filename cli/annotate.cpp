// vorn annotate: the engine goes through every game of a PDN file and
// writes it back with its value after every move, and with a mark and its
// own line where the move played lost against its choice.

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/annotaterun.h"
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

// The value of a position whose side to move has no move.
constexpr int NOMOVEVALUE = -2000;

// The first line of a state file: the format, then what the run is of.
constexpr char STATEFORMAT[] = "vorn annotate state 1";

// The deepest fixed depth of --depth.
constexpr int MAXANNOTATEDEPTH = 40;

// The options: PARSED, or the exit status after a message.
int readoptions(const arguments& args, annotateoptions& o) {
    CLI::App app{"Goes through every game of a PDN file and writes it back with the engine's value after\n"
                 "every move, and with a mark and its own line where a move lost against its choice.\n"
                 "The player's marks, comments and annotators stay; a game that cannot be read is copied\n"
                 "through as it stands. Resumable: a run stopped part-way goes on where it stopped.",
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

verdict search(const position& p, double seconds, int depth) {
    verdict v;
    v.known = true;
    movelist list;
    if (legalmoves(p, list) == 0) {
        v.value = NOMOVEVALUE;
        return v;
    }
    analysisrequest request;
    request.limits = depth > 0 ? searchlimits{.goal = searchgoal::depth, .plies = depth}
                               : searchlimits{.goal = searchgoal::time, .seconds = seconds};
    // The engine's console messages are hidden (or on standard error) in
    // every command: the progress bar and the report stay readable.
    const analysisreport report = analyseposition(p, request);
    v.value = report.value;
    if (report.searched) v.line.assign(report.result.line, report.result.line + report.result.linelength);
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

// The output's folder must be there before the searching starts: the state
// file goes beside the output, and a missing folder is the output's fault.
bool outputfolderexists(const std::string& output) {
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
    std::fprintf(stderr, "vorn: cannot write %s: the folder %s does not exist\n", output.c_str(), folder.string().c_str());
    return false;
}

// An interrupted run loses no verdict (each one is in the state file as soon
// as it is found): it says so and where, and ends.
std::string interruptmessage;

void oninterrupt(int signal) {
    const ssize_t ignored = write(2, interruptmessage.data(), interruptmessage.size());
    (void)ignored;
    _exit(128 + signal);
}

void sayprogresssavedoninterrupt(const std::string& statefile) {
    interruptmessage = "\nvorn: interrupted; the positions searched so far are saved in " + statefile +
                       ", and the same command goes on from there\n";
    std::signal(SIGINT, oninterrupt);
    std::signal(SIGTERM, oninterrupt);
}

void restoreinterrupt() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace

int annotatecommand(const arguments& args) {
    annotaterun run;
    if (const int status = readoptions(args, run.options); status != PARSED) return status;
    std::string error;
    if (!loadpdnfile(run.options.input, run.text, error)) {
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return 2;
    }
    const std::string& text = run.text;
    if (!outputfolderexists(run.options.output)) return 2;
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
    sayprogresssavedoninterrupt(run.statefile);
    const bool searched = searchpositions(run);
    restoreinterrupt();
    if (!searched || !writeoutput(run)) return 1;
    const double seconds = (platform::milliseconds() - start) / 1000;
    const std::string copied = leftout > 0 ? " (" + std::to_string(leftout) + " copied unannotated)" : "";
    std::printf("%d game%s annotated in %s%s, %d positions searched in %.1f s: %.2f positions/s\n",
                static_cast<int>(run.games.size()), run.games.size() == 1 ? "" : "s", run.options.output.c_str(),
                copied.c_str(), run.searched, seconds, seconds > 0 ? run.searched / seconds : 0.0);
    return leftout == 0 ? 0 : 1;
}

}  // namespace vorn::cli
