// vorn book build: grows an opening book from the starting position and the
// openings of a list. Every position of the book is searched by bookgen in
// a worker process of its own engine; the values are backed up through the
// book tree by minimax, so that a position's value is the best of its book
// successors' where they exist. The best line of every opening (both sides
// playing the book's move) comes first, to a number of plies past the
// opening, searched longest; then the moves closest to the best, the least
// deviation and the fewest plies first (drop-out expansion), for both sides.
// The work is kept in a state file, rewritten whole under a temporary name,
// so that an interrupted build resumes where it stopped.
#include "cli/bookbuild.h"
#include "cli/commandline.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "book/bookwrite.h"
#include "book/build/candidates.h"
#include "book/build/report.h"
#include "book/build/statefile.h"
#include "book/build/tree.h"
#include "cli/workers.h"
#include "game/openings.h"
#include "interface/bookgen.h"
#include "interface/init.h"
#include "log/progress.h"
#include "platform/platform.h"
#include "search/helpers.h"
#include "search/score.h"

namespace vorn::cli {

namespace {

// The state and the book are written at least this often (seconds).
constexpr double SAVEINTERVAL = 60;

// Written by the signal handler and read by the main loop, hence the type. The command also sets
// it itself when a worker cannot be started, so that both cases leave through the same shutdown.
volatile sig_atomic_t interrupted = 0;

void oninterrupt(int) { interrupted = 1; }

// ---- the workers ----

// A worker's engine: it searches a job line "bm bk wm wk color seconds"
// (the sets in hexadecimal) and answers "moves depth seconds values...",
// bookgen's value of each move in generation order.
struct searchworker {
    int threads;
    bool ready = false;  // the engine is initialised and has its threads

    std::string answer(const std::string& job) {
        position p{};
        double seconds = 0;
        if (std::sscanf(job.c_str(), "%x %x %x %x %d %lf", &p.blackmen, &p.blackkings, &p.whitemen, &p.whitekings,
                        &p.color, &seconds) != 6) {
            return "error";
        }
        getready();
        return search(p, seconds);
    }

    // After the engine's initialisation, which reads the stored setting.
    void getready() {
        if (ready) return;
        char text[STATUSTEXTSIZE] = "";
        initialiseondemand(text, sizeof text);
        setsearchthreads(threads);
        ready = true;
    }

    static std::string search(const position& p, double seconds) {
        int32_t n = 0, values[MAXMOVES] = {};
        int depth = 0;
        const double start = platform::milliseconds();
        // The search stops after the iteration that ends past half of what
        // it is given: handed twice the time asked for, it spends that time
        // at least, also where the value stays 0 iteration after iteration.
        bookgenbody(p, &n, values, BOOKGEN_TIME, 0, 2 * seconds, &depth, false);
        char head[64];
        std::snprintf(head, sizeof head, "%d %d %.3f", n, depth, (platform::milliseconds() - start) / 1000.0);
        std::string text = head;
        for (int i = 0; i < n; ++i) {
            text += ' ';
            text += std::to_string(values[i]);
        }
        return text;
    }
};

// What a worker process runs: the engine's console messages go nowhere, an
// interrupt is the parent's to handle, and it ends when told to.
int runsearchworker(int in, int out, int threads) {
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    searchworker engine{threads};
    answerjobs(in, out, [&engine](const std::string& job) { return engine.answer(job); });
    return 0;
}

std::string jobline(const candidate& c) {
    char line[128];
    std::snprintf(line, sizeof line, "%x %x %x %x %d %.3f", c.p.blackmen, c.p.blackkings, c.p.whitemen, c.p.whitekings,
                  c.p.color, c.seconds);
    return line;
}

// A worker's answer to a job as the node it searched; false when it is not
// understood.
bool readanswer(const std::string& line, const candidate& job, booktree& tree, booknode& node) {
    std::istringstream answer(line);
    node = booknode{};
    node.p = job.p;
    node.budget = job.seconds;
    int n = -1;
    answer >> n >> node.depth >> node.seconds;
    for (int i = 0; i < n && answer; ++i) {
        int v = 0;
        answer >> v;
        node.values.push_back(v);
    }
    return answer && n >= 0 && static_cast<int>(tree.children(node.p).size()) == n;
}

// ---- the options ----

struct buildoptions {
    std::string out = "data/book.bin";
    std::string state;  // beside the book when not given
    std::string openingfile = "data/openings.txt";
    int positions = 20000;
    int jobs = 8;
    int plies = 24;
    int threads = 1;
    double besttime = 5;
    double othertime = 1;
};

// The book's name with ".state" for its extension.
std::string statebeside(const std::string& out) {
    const size_t dot = out.rfind('.');
    const size_t slash = out.rfind('/');
    return (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? out.substr(0, dot) : out) +
           ".state";
}

// The texts of the numbers as given: the parser fills them,
// readbuildtexts reads them.
struct buildtexts {
    std::string positions, time, othertime, plies, jobs, threads;
};

// Reads the texts of the options given into the options, in the order of
// the options; false after a message for the first that cannot be used.
bool readbuildtexts(const CLI::App& app, const buildtexts& t, buildoptions& o) {
    const auto given = [&app](const char* option) { return app.count(option) > 0; };
    const auto refuse = [](const char* option, const std::string& text) {
        std::fprintf(stderr, "vorn book build: %s %s: not a value it takes\n", option, text.c_str());
        return false;
    };
    if (given("--positions") && !readint(t.positions, 1, 10000000, o.positions)) {
        return refuse("--positions", t.positions);
    }
    // The time and thread readers name the bad value themselves.
    if (given("--time") && !readseconds(t.time, o.besttime)) return false;
    if (given("--othertime") && !readseconds(t.othertime, o.othertime)) return false;
    if (given("--plies") && !readint(t.plies, 0, MAXPLIESPAST, o.plies)) return refuse("--plies", t.plies);
    if (given("--jobs") && !readint(t.jobs, 1, 256, o.jobs)) return refuse("--jobs", t.jobs);
    if (given("--threads") && !readthreads(t.threads, o.threads)) return false;
    return true;
}

// The options: PARSED, or the exit status after a message.
int readbuildoptions(const arguments& args, buildoptions& o) {
    CLI::App app{"Grows the opening book with bookgen in worker processes: the best lines from the openings,\n"
                 "backed up by minimax into the book file. Resumable through its state file.",
                 "vorn book build"};
    setupcommand(app, "vorn book build --positions 500 --time 2 --jobs 4");
    buildtexts t;
    const auto add = [&app](const char* name, std::string& text, const char* help, const std::string& fallback,
                            const char* type) {
        app.add_option(name, text, help)->default_str(fallback)->type_name(type);
    };
    add("--out", o.out, "the book file", o.out, "FILE");
    add("--state", o.state, "the state file (default: beside the book, with .state)", "", "FILE");
    add("--openings", o.openingfile, "the openings, one a line", o.openingfile, "FILE");
    add("--positions", t.positions, "grow the book to this many searched positions", std::to_string(o.positions), "N");
    add("--time", t.time, "seconds a position of the best lines", "5", "S");
    add("--othertime", t.othertime, "seconds a position off the best lines", "1", "S");
    add("--plies", t.plies, "the best lines' length past the opening", std::to_string(o.plies), "P");
    add("--jobs", t.jobs, "worker processes", std::to_string(o.jobs), "J");
    add("--threads", t.threads, "search threads of each worker", std::to_string(o.threads), "T");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (!readbuildtexts(app, t, o)) return EXITUSAGE;
    if (o.state.empty()) o.state = statebeside(o.out);
    return PARSED;
}

// The plan of the build: the way to every opening and the positions after
// them, the best lines' length and the times, and where bookgen stops.
buildplan planof(const buildoptions& o, const std::vector<opening>& openings) {
    buildplan plan;
    plan.besttime = o.besttime;
    plan.othertime = o.othertime;
    plan.bestplies = o.plies;
    plan.deepest = BOOKGEN_DEEPEST;
    plan.decided = DECIDEDSCORE;
    positionset seen;
    for (const opening& line : openings) {
        position p = startposition();
        for (const move& m : line.moves) {
            if (seen.insert(p).second) plan.before.push_back(p);
            makemove(p, m);
        }
        plan.openings.push_back(p);
    }
    return plan;
}

// Reads the openings and the state; false, with the reason written, when
// either cannot be used (the exit status in `status`).
bool loadbuild(const buildoptions& o, buildplan& plan, booktree& tree, int& status) {
    std::vector<opening> openings;
    std::string problem;
    if (!readopeningfile(o.openingfile, openings, problem)) {
        std::fprintf(stderr, "vorn: %s\n", problem.c_str());
        status = 2;
        return false;
    }
    plan = planof(o, openings);
    if (!loadstate(tree, o.state, problem)) {
        std::fprintf(stderr, "vorn: %s\n", problem.c_str());
        status = 1;
        return false;
    }
    tree.backup();
    return true;
}

void printbuildstart(const buildoptions& o, const buildplan& plan, const booktree& tree) {
    std::printf("book build: %zu positions in %s, growing to %d; %zu openings, best lines %d plies at %.3g s, "
                "others %.3g s, %d workers on %d thread%s each\n",
                tree.nodes.size(), o.state.c_str(), o.positions, plan.openings.size(), o.plies, o.besttime,
                o.othertime, o.jobs, o.threads, o.threads == 1 ? "" : "s");
    std::fflush(stdout);
}

// ---- the run ----

// A build under way: the tree it grows, the workers and what each of them
// searches, and what this run did.
struct buildrun {
    const buildoptions& options;
    const buildplan& plan;
    booktree& tree;
    workerpool workers;
    std::vector<candidate> jobs;  // each worker's job
    positionset inflight;
    progressbar bar;
    double start = 0;
    double lastsave = 0;
    size_t searchedthisrun = 0;
    double searchseconds = 0;
    bool dirty = false;  // searched since the last save
    bool failed = false;

    buildrun(const buildoptions& o, const buildplan& p, booktree& t)
        : options(o), plan(p), tree(t), bar("book build", static_cast<uint64_t>(o.positions), "positions") {
        bar.skip(tree.nodes.size());
    }
};

// The workers start before the handlers are set: one that inherited them
// would outlive a SIGTERM that came before it reset its own.
void startbuildworkers(buildrun& run) {
    signal(SIGPIPE, SIG_IGN);
    const int threads = run.options.threads;
    const size_t wanted = static_cast<size_t>(run.options.jobs);
    const workerbody body = [threads](size_t, int in, int out) { return runsearchworker(in, out, threads); };
    if (startworkers(run.workers, wanted, body) < wanted) {
        std::fprintf(stderr, "vorn: cannot start a worker process\n");
        interrupted = 1;
    }
    run.jobs.assign(run.workers.size(), candidate{});
    struct sigaction action {};
    action.sa_handler = oninterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Writes the state and the book.
bool savework(buildrun& run) {
    std::string why;
    bool ok = savestate(run.tree, run.options.state, why);
    if (ok) ok = writebookfile(run.options.out, run.tree.bookpositions(), why);
    if (!ok) std::fprintf(stderr, "\nvorn: %s\n", why.c_str());
    run.lastsave = platform::milliseconds();
    run.dirty = false;
    return ok;
}

// How many more positions not searched before may be handed out: the
// target less those searched and those in flight that are new.
size_t newroom(const buildrun& run) {
    size_t claimed = run.tree.nodes.size();
    for (const position& p : run.inflight) claimed += run.tree.find(p) == nullptr ? 1 : 0;
    const size_t target = static_cast<size_t>(run.options.positions);
    return claimed < target ? target - claimed : 0;
}

// Hands the idle workers the next positions while the target is not reached.
void handoutwork(buildrun& run) {
    std::vector<size_t> ready;
    for (size_t k = 0; k < run.workers.size(); ++k) {
        if (idle(run.workers[k])) ready.push_back(k);
    }
    if (ready.empty()) return;
    const std::vector<candidate> next = choosecandidates(run.tree, run.plan, run.inflight, ready.size(), newroom(run));
    for (size_t k = 0; k < next.size(); ++k) {
        if (!sendjob(run.workers[ready[k]], jobline(next[k]))) continue;
        run.jobs[ready[k]] = next[k];
        run.inflight.insert(next[k].p);
    }
}

// A searched position into the tree, the values backed up again, and the
// progress shown.
void takesearch(buildrun& run, const booknode& node, const candidate& job) {
    const bool fresh = run.tree.find(node.p) == nullptr;
    run.tree.nodes[node.p] = node;
    run.tree.backup();
    ++run.searchedthisrun;
    run.searchseconds += node.seconds;
    run.dirty = true;
    char note[64];
    std::snprintf(note, sizeof note, "%s, last %.1f s", job.tier == 0 ? "best line" : "alternative", node.seconds);
    run.bar.setnote(note);
    run.bar.add(fresh ? 1 : 0);
}

// Takes what a worker sent: its answer into the tree, or its end.
void takeanswer(buildrun& run, const workerevent& event) {
    const candidate& job = run.jobs[event.index];
    run.inflight.erase(job.p);
    if (event.ended) {
        std::fprintf(stderr, "\nvorn: a worker ended unexpectedly\n");
        run.failed = true;
        return;
    }
    booknode node;
    if (!readanswer(event.line, job, run.tree, node)) {
        std::fprintf(stderr, "\nvorn: a worker's answer was not understood\n");
        run.failed = true;
        return;
    }
    takesearch(run, node, job);
}

// Searches until the target is reached, the work runs out or the build is
// interrupted; the work is saved now and then.
void runbuild(buildrun& run) {
    std::vector<workerevent> events;
    for (;;) {
        if (!interrupted) handoutwork(run);
        if (busyworkers(run.workers) == 0) break;  // nothing running: done, or interrupted
        if (interrupted) break;
        events.clear();
        if (!waitanswers(run.workers, 1000, events)) break;
        for (const workerevent& event : events) takeanswer(run, event);
        if (run.dirty && (platform::milliseconds() - run.lastsave) / 1000.0 > SAVEINTERVAL) {
            if (!savework(run)) run.failed = true;
        }
    }
}

// Ends the workers, saves the work and prints the summary; the exit status.
int finishbuild(buildrun& run) {
    stopworkers(run.workers);
    if (!savework(run)) run.failed = true;
    const double elapsed = (platform::milliseconds() - run.start) / 1000.0;
    run.bar.finish();
    std::printf("%s", buildreport(run.tree, run.plan).c_str());
    std::printf("book build %s: %zu positions (%zu searched in this run, %.0f s of search in %.0f s), book %s, "
                "state %s\n",
                interrupted ? "interrupted" : "done", run.tree.nodes.size(), run.searchedthisrun, run.searchseconds,
                elapsed, run.options.out.c_str(), run.options.state.c_str());
    return run.failed ? 1 : 0;
}

}  // namespace

int bookbuildcommand(const arguments& args) {
    buildoptions options;
    if (const int status = readbuildoptions(args, options); status != PARSED) return status;
    buildplan plan;
    booktree tree;
    int status = 0;
    if (!loadbuild(options, plan, tree, status)) return status;
    printbuildstart(options, plan, tree);
    buildrun run(options, plan, tree);
    startbuildworkers(run);
    run.start = run.lastsave = platform::milliseconds();
    runbuild(run);
    return finishbuild(run);
}

}  // namespace vorn::cli
