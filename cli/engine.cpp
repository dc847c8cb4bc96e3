// vorn command, vorn about, vorn analyze and vorn eval: the host interface's
// commands and analysis, as a host program reaches them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/interrupt.h"
#include "cli/runsettings.h"
#include "cli/valuetext.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "interface/analyze.h"
#include "interface/analyzelines.h"
#include "interface/commands.h"
#include "interface/hostboard.h"
#include "interface/init.h"
#include "interface/state.h"
#include "log/console.h"
#include "search/searchstate.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// The engine writes its progress without ending the line; ours start on a
// line of their own, where the engine's messages go.
void endengineline() { consolewrite("\n"); }

// The evaluation's answer: twice a quarter of its sum, truncated (even, and
// rounded toward zero).
constexpr int finished(int e) { return 2 * (e / 4); }

// Why the total is not the sum of the listed terms, when it is not: the
// evaluation's own steps redone on the breakdown.
std::string totalnote(const position& p, const evaluationbreakdown& b) {
    // A database result replaces the evaluation outright, so this case is settled before the terms
    // are looked at.
    if (b.database == DB_WIN || b.database == DB_LOSS || b.database == DB_DRAW) {
        return "the databases decide the total; the terms do not count";
    }
    const evalterms& t = b.terms;
    const int listed = t.material + t.men + t.backrank + t.runaway + t.cramp + t.hold + t.king + t.selftrap +
                       t.kingman + t.compensation;
    // Both tests must hold: the material is beyond the limit, and the total is what material alone
    // gives. Material 404 halves to 202 and passes with a total of 2 * (404 / 4) = 202; 403 halves
    // to 201 and does not. On the negative side -402, halved to -201, is the first to pass.
    if (b.total == finished(t.material) && (t.material / 2 > 201 || t.material / 2 < -200)) {
        return "the material is so far from even that no other term is counted; the total is the material "
               "halved, rounded to an even number";
    }
    // The second shortcut does the same for three terms with narrower limits: a sum of 206 halves
    // to 103, over 101, and matches a total of 2 * (206 / 4) = 102. The sum is also the base of
    // the full total below.
    const int early = t.material + t.selftrap + t.backrank;
    if (b.total == finished(early) && (early / 2 > 101 || early / 2 < -100)) {
        return "material, back rank and selftrap are so far from even that the other terms are not counted; the "
               "total is their sum " + std::to_string(early) + " halved, rounded to an even number";
    }
    const piececount c = countpieces(p);
    freekings free;
    // Called for free, which positionalterms takes next; the return value is dropped because early
    // already has that term from the breakdown. scratch is thrown away too: what counts is the
    // returned score and drawish.
    selftrap(p, c, free);
    evalterms scratch = {};
    int drawish = 0;
    const int positional = positionalterms(scratch, p, c, free, drawish);
    const int sum = early + positional;
    std::string note = "the total is the terms' sum " + std::to_string(sum);
    if (sum != listed) {
        note += " (" + std::to_string(sum - listed) + " of the positional score is in no listed term)";
    }
    if (drawish) note += " halved for a drawish ending, then";
    note += " halved and rounded to an even number";
    // A drawish sum is halved before finished() is applied: 30 becomes 15 and then 2 * (15 / 4) =
    // 6, against 14 without the halving. A total that differs from this result is reported as
    // capped.
    return b.total == finished(drawish ? sum / 2 : sum) ? note : note + " (capped: " + std::to_string(b.total) + ")";
}

}  // namespace

// Takes a decimal number from low to high. strtol stops at the first character it cannot use, so
// *end must be the terminator: "12x" fails. An empty text would pass that test as 0 and is refused
// separately. Leading blanks and a sign are accepted. On failure value keeps what it held.
bool readint(const std::string& text, int low, int high, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

// Bypasses the option parser except for a help request or an empty call, so words starting with a
// dash reach the engine unchanged. The exit status is 0 whatever the engine answers; its own
// result code is part of the printed text.
int commandcommand(const arguments& args) {
    CLI::App app{"The raw engine channel: sends TEXT to the engine as a host's enginecommand does, and prints\n"
                 "its reply and result code. Settings changed so persist in the store.",
                 "vorn command"};
    setupcommand(app, "vorn command \"set hashsize 256\"");
    std::vector<std::string> words;
    app.add_option("TEXT", words, "the engine command, e.g. \"get threads\", \"set book 0\", \"name\"")->required();
    // Everything else is the engine's: only a lone -h or --help is ours.
    if (args.empty() || (args.size() == 1 && (args[0] == "-h" || args[0] == "--help"))) {
        return parsecommand(app, args);
    }
    std::string text;
    // Joined by single spaces, so a command may come quoted as one argument or as separate words
    // and gives the same text either way.
    for (const std::string& a : args) {
        if (!text.empty()) text += ' ';
        text += a;
    }
    char reply[REPLYSIZE] = "";
    const int result = enginecommandtext(text.c_str(), reply);
    // Of the commands, the initialisation and the table size report their
    // progress on the console.
    if (text.rfind("initvorn", 0) == 0 || text.rfind("set hashsize", 0) == 0) endengineline();
    std::printf("%s\nresult %d\n", reply, result);
    return 0;
}

int aboutcommand(const arguments& args) {
    CLI::App app{"The engine's about text: its name, version and state.", "vorn about"};
    setupcommand(app, "vorn about");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    char reply[REPLYSIZE] = "";
    enginecommandtext("about", reply);
    std::printf("%s\n", reply);
    return 0;
}

int evalcommand(const arguments& args) {
    CLI::App app{"The terms of the static evaluation, from the side to move's point of view.", "vorn eval"};
    setupcommand(app, "vorn eval B:W21-32:B1-11");
    std::string fen;
    app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start")->required();
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    position p;
    if (!readposition(fen, p)) return EXITUSAGE;
    char reply[REPLYSIZE] = "";
    const int result = staticevaluationreply(p, reply, sizeof reply);
    std::printf("%s\n", reply);
    if (result != 1) return EXITFAILED;
    const evaluationbreakdown b = breakdown(p);
    std::printf("value %s\n", valuetext(b.total).c_str());
    if (const std::string note = totalnote(p, b); !note.empty()) std::printf("note: %s\n", note.c_str());
    return 0;
}

namespace {

// The search's progress, iteration by iteration: beside the answer, not in it.
void printprogress(const char* text, void*) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

// The progress goes to standard error while the analysis runs.
class progressscope {
public:
    // The destructor clears the listener instead of bringing back an earlier one, so a nested
    // scope would end the outer one's progress.
    progressscope() { setstatuslistener(printprogress, nullptr); }
    ~progressscope() { setstatuslistener(nullptr, nullptr); }
    progressscope(const progressscope&) = delete;
    progressscope& operator=(const progressscope&) = delete;
};

void printlines(const position& p, const std::vector<analysedmove>& found, int lines) {
    movelist list;
    if (legalmoves(p, list) == 0) std::printf("no legal moves: %s\n", p.color == BLACK ? "Black has lost" : "White has lost");
    for (size_t i = 0; i < found.size() && static_cast<int>(i) < lines; ++i) {
        std::printf("%2zu. %-8s %-16s %s\n", i + 1, found[i].move.c_str(), valuetext(found[i].value).c_str(),
                    found[i].line.c_str());
    }
}

int analyselines(const position& p, const analysisrequest& request, int lines) {
    bool interrupted = false;
    const std::vector<analysedmove> found = analysemoves(p, request, interrupted);
    endengineline();
    printlines(p, found, lines);
    if (interrupted) {
        movelist list;
        std::fprintf(stderr, "vorn: interrupted: %zu of %d moves analysed, the last as far as it came\n", found.size(),
                     legalmoves(p, list));
    }
    return 0;
}

// request is a copy because it is given a pointer to a local variable here; the caller's request
// must not keep that pointer after the return.
int analyseone(const position& p, analysisrequest request) {
    int32_t staticvalue = 0;
    request.staticevaluation = &staticvalue;
    const analysisreport report = analyseposition(p, request);
    endengineline();
    std::printf("%s\nvalue %d (%s)\nstatic evaluation %d (%s)\n", report.status.c_str(), report.value,
                valuetext(report.value).c_str(), static_cast<int>(staticvalue), valuetext(staticvalue).c_str());
    if (report.interrupted) std::fprintf(stderr, "vorn: interrupted: the best line and value found so far\n");
    return 0;
}

}  // namespace

// Checks the options, the position and the time before it applies the settings, so a call refused
// for one of these changes no setting.
int analyzecommand(const arguments& args) {
    CLI::App app{"Searches a position: the value, the line and the static evaluation; with --lines N the N\n"
                 "best moves, each with its value and line. The search's progress goes to standard error;\n"
                 "Ctrl-C ends it with the best line and value found so far.",
                 "vorn analyze"};
    setupcommand(app, "vorn analyze start --time 5 --lines 3");
    std::string fen, timetext;
    int maxdepth = 0, lines = 0;
    bool solve = false;
    runsettings run;
    app.add_option("FEN", fen, "the position: a position text such as B:W21-32:B1-12, or start")->required();
    auto* depthoption = app.add_option("--depth", maxdepth, "search to this depth in plies")->check(CLI::Range(1, 97));
    auto* timeoption =
        app.add_option("--time", timetext, "search this many seconds, at most 3600")->default_str("1")->type_name("S");
    auto* solveoption = app.add_flag("--solve", solve, "search until the position is decided");
    // excludes works both ways in CLI11, so these three pairs make --depth, --time and --solve
    // mutually exclusive.
    depthoption->excludes(timeoption)->excludes(solveoption);
    timeoption->excludes(solveoption);
    app.add_option("--lines", lines, "the N best moves with their values and lines")->check(CLI::Range(1, 50));
    addsettingoptions(app, run);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    position p;
    if (!readposition(fen, p)) return EXITUSAGE;
    // default_str changes the help text alone: without --time, timetext stays empty and this 1.0
    // is used, so the two must be changed together.
    double seconds = 1.0;
    if (!timetext.empty() && !checkseconds(app, "--time", timetext, MOSTSECONDS, seconds)) return EXITUSAGE;
    if (const int status = applysettings(run); status != 0) return status;

    // The depth asked is the depth searched (with --lines, each move's
    // successor a ply less deep).
    analysisrequest request;
    // --depth 12 becomes 12 plies with fixed set; with none of the three options the search runs
    // for one second.
    request.limits = solve                      ? searchlimits{.goal = searchgoal::solve}
                     : depthoption->count() > 0 ? searchlimits{.goal = searchgoal::depth, .plies = maxdepth, .fixed = true}
                                                : searchlimits{.goal = searchgoal::time, .seconds = seconds};
    // Declared before the scope that holds its address and therefore destroyed after it: the
    // handler lets go of the flag while playnow still exists. Until that scope begins, Ctrl-C
    // still ends the program.
    int32_t playnow = 0;
    request.playnow = &playnow;
    const interruptscope interrupts(&playnow);
    const progressscope progress;
    return lines > 0 ? analyselines(p, request, lines) : analyseone(p, request);
}

}  // namespace vorn::cli
