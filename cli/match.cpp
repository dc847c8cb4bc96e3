// vorn match: games between two engine libraries, loaded as a host loads
// them, from a list of openings; each opening is played twice with the
// colours exchanged. Prints every game and the score of the first library
// with an Elo estimate. The games run in worker processes of their own
// (cli/matchworker), refereed by the host kit (game/referee).
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/matchworker.h"
#include "cli/threadlist.h"
#include "cli/workers.h"
#include "game/elo.h"
#include "game/pdn.h"

namespace vorn::cli {
namespace {

// "N" for both engines or "N,M" for the first and the second.
bool readthreadcounts(const std::string& text, threadcounts& counts) {
    int list[2] = {0, 0};
    int n = 0;
    if (!readthreadlist(text, 2, list, n)) return false;
    counts.first = list[0];
    counts.second = n == 2 ? list[1] : list[0];
    return true;
}

// What the command line asks of a match: the plan of its games (the
// openings come from the file) and where its games are written.
struct matchoptions {
    matchplan plan;
    std::string openingfile, pdnfile;
};

// Reads "NAME=VALUE" of --set1 or --set2 into settings.
bool readsetting(const std::string& option, const std::string& value, enginesettings& settings) {
    const size_t equals = value.find('=');
    const std::string name = value.substr(0, equals);
    const bool word = !name.empty() && name.find_first_of(" \t\n") == std::string::npos;
    if (equals == std::string::npos || !word || equals + 1 >= value.size() || value.size() > 200) {
        std::fprintf(stderr, "vorn: %s wants NAME=VALUE, such as book=0, not \"%s\"\n", option.c_str(), value.c_str());
        return false;
    }
    settings.emplace_back(name, value.substr(equals + 1));
    return true;
}

// The texts of the options that the match reads itself, with messages of
// its own: the parser fills them, readmatchtexts reads them.
struct matchtexts {
    std::string time, time2, games, jobs, threads;
    std::vector<std::string> set1, set2;
};

// The match's parser: the two libraries and the files into the options,
// the rest into their texts.
void describematch(CLI::App& app, matchoptions& o, matchtexts& t) {
    setupcommand(app, "vorn match ./libvorn_new.so /tmp/other/libvorn_new.so --openings data/openings.txt --time 0.2");
    app.add_option("LIBRARY1", o.plan.first, "engine A: a library with the host interface")->required();
    app.add_option("LIBRARY2", o.plan.second, "engine B")->required();
    app.add_option("--openings", o.openingfile, "the openings, one a line, each played with both colours")
        ->required()
        ->type_name("FILE");
    app.add_option("--time", t.time, "seconds a move (of both engines without --time2)")
        ->default_str("0.1")
        ->type_name("S");
    app.add_option("--time2", t.time2, "engine B's seconds a move, for time odds (default: --time)")->type_name("S");
    app.add_option("--games", t.games, "games to play (default: both colours of every opening)")->type_name("N");
    app.add_option("--jobs", t.jobs, "games at once (default: the processors here)")->type_name("J");
    app.add_option("--pdn", o.pdnfile, "append the games to this PDN file")->type_name("FILE");
    app.add_option("--threads", t.threads, "search threads of both engines, or of A and B (N,M)")->type_name("N[,M]");
    app.add_option("--set1", t.set1, "an engine setting of A, such as book=0 (repeatable)")->type_name("NAME=VALUE");
    app.add_option("--set2", t.set2, "an engine setting of B (repeatable)")->type_name("NAME=VALUE");
}

// Reads the texts of the options given into the plan, in the order of the
// options; false after the message of the first that cannot be used.
bool readmatchtexts(const CLI::App& app, const matchtexts& t, matchplan& plan) {
    const auto given = [&app](const char* option) { return app.count(option) > 0; };
    if (given("--time") && !readseconds(t.time, plan.seconds)) return false;
    if (given("--time2") && !readseconds(t.time2, plan.secondseconds)) return false;
    if (given("--games") && !readint(t.games, 1, 1000000, plan.games)) {
        std::fprintf(stderr, "vorn: the number of games \"%s\" is not a count of 1 or more\n", t.games.c_str());
        return false;
    }
    if (given("--jobs") && !readint(t.jobs, 1, 256, plan.jobs)) {
        std::fprintf(stderr, "vorn: the number of jobs \"%s\" is not within 1..256\n", t.jobs.c_str());
        return false;
    }
    if (given("--threads") && !readthreadcounts(t.threads, plan.threads)) return false;
    for (const std::string& setting : t.set1) {
        if (!readsetting("--set1", setting, plan.firstsettings)) return false;
    }
    for (const std::string& setting : t.set2) {
        if (!readsetting("--set2", setting, plan.secondsettings)) return false;
    }
    return true;
}

// The options of the command line: PARSED, or the exit status after a
// message.
int readmatchoptions(const arguments& args, matchoptions& o) {
    CLI::App app{"Plays games between two engine libraries, both colours of each opening, in worker\n"
                 "processes, and tells the score, the Elo difference and its margin.",
                 "vorn match"};
    matchtexts texts;
    describematch(app, o, texts);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    return readmatchtexts(app, texts, o.plan) ? PARSED : EXITUSAGE;
}

// Refuses a library that cannot be loaded before any worker starts.
bool checklibraries(const matchplan& plan) {
    enginelibrary a, b;
    std::string error;
    if (!loadboth(plan.first, plan.second, a, b, error)) {
        unloadengine(a);
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return false;
    }
    unloadengine(b);
    unloadengine(a);
    return true;
}

// A player's short name: its library's file name.
std::string shortname(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string described(const std::string& path, const enginesettings& settings) {
    std::string text = shortname(path);
    for (size_t k = 0; k < settings.size(); ++k)
        text += (k == 0 ? " (" : ", ") + settings[k].first + " " + settings[k].second;
    return settings.empty() ? text : text + ")";
}

void printheader(const matchplan& o) {
    std::printf("match: A = %s, B = %s, %d games at %.3g s a move", described(o.first, o.firstsettings).c_str(),
                described(o.second, o.secondsettings).c_str(), o.games, o.seconds);
    if (secondsofsecond(o) != o.seconds) std::printf(" for A and %.3g s for B", secondsofsecond(o));
    if (o.threads.first != 0)
        std::printf(", A on %d thread%s, B on %d", o.threads.first, o.threads.first == 1 ? "" : "s", o.threads.second);
    std::printf("\n");
}

// The games of A so far.
struct matchscore {
    int wins = 0, draws = 0, losses = 0, played = 0;
    bool failed = false;
};

// The PDN file of the match: the workers end their games in any order, the
// file gets them in their game order. A game waits here until every game
// before it has been written; the games after one that never came are
// written when the match ends.
struct pdnwriter {
    std::string file;
    int next = 0;  // the game to write next
    std::map<int, pdngame> waiting;
    bool failed = false;
};

void writegame(pdnwriter& w, const pdngame& game) {
    if (w.failed || appendpdn(w.file, game)) return;
    std::fprintf(stderr, "vorn: cannot write %s\n", w.file.c_str());
    w.failed = true;
}

// Writes the games that are next in order.
void writeinorder(pdnwriter& w) {
    for (auto first = w.waiting.begin(); first != w.waiting.end() && first->first == w.next;
         first = w.waiting.begin()) {
        writegame(w, first->second);
        w.waiting.erase(first);
        ++w.next;
    }
}

// Writes what still waits, in order, gaps and all.
void writerest(pdnwriter& w) {
    for (const auto& [g, game] : w.waiting) writegame(w, game);
    w.waiting.clear();
}

pdngame gamerecord(const matchplan& o, int g, const refereedgame& r, const char* result) {
    const bool ablack = firstisblack(g);
    pdngame game;
    game.event = "Vorn match, game " + std::to_string(g + 1) + " (" + r.reason + ")";
    game.black = shortname(ablack ? o.first : o.second);
    game.white = shortname(ablack ? o.second : o.first);
    game.result = result;
    game.moves = r.moves;
    return game;
}

// Counts one game of A, prints it and hands it to the PDN file.
void reportgame(int g, const refereedgame& r, const matchplan& o, matchscore& s, pdnwriter* pdn) {
    const bool ablack = firstisblack(g);
    const int apoints = ablack ? r.blackpoints : 2 - r.blackpoints;
    s.wins += apoints == 2;
    s.draws += apoints == 1;
    s.losses += apoints == 0;
    ++s.played;
    const char* result = r.blackpoints == 2 ? "1-0" : r.blackpoints == 1 ? "1/2-1/2" : "0-1";
    const char* winner = r.blackpoints == 2 ? "Black wins" : r.blackpoints == 1 ? "drawn" : "White wins";
    std::printf("game %d: %s, A %s: %s %s after %d plies (%s)\n", g + 1, openingofgame(o, g).text.c_str(),
                ablack ? "black" : "white", result, winner, r.plies, r.reason.c_str());
    std::fflush(stdout);
    if (pdn == nullptr) return;
    pdn->waiting.emplace(g, gamerecord(o, g, r, result));
    writeinorder(*pdn);
}

// One line from a worker: an error fails the match, a game is counted;
// lines that are neither are left out.
void readanswer(const std::string& line, const matchplan& o, matchscore& s, pdnwriter* pdn) {
    workeranswer answer;
    if (!readworkeranswer(line, answer)) return;
    if (answer.error) {
        std::fprintf(stderr, "vorn: %s\n", answer.message.c_str());
        s.failed = true;
        return;
    }
    if (answer.game < 0 || answer.game >= o.games) return;
    reportgame(answer.game, answer.played, o, s, pdn);
}

// A worker that did not end well fails the match.
void checkworker(const worker& w, matchscore& s) {
    const int status = w.status;
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "vorn: a worker ended by signal %d (%s); its remaining games are missing\n",
                     WTERMSIG(status), WTERMSIG(status) == SIGALRM ? "an engine did not move" : "the engine failed");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) s.failed = true;
}

volatile sig_atomic_t interrupted = 0;

void oninterrupt(int) { interrupted = 1; }

// The workers start before the handler is set (they leave an interrupt to
// the match): an interrupted match ends its workers and keeps the games
// they finished, in the PDN file too.
void catchinterrupt() {
    struct sigaction action {};
    action.sa_handler = oninterrupt;
    sigaction(SIGINT, &action, nullptr);
}

void endinterrupted(workerpool& pool, matchscore& s) {
    stopworkers(pool);
    std::fprintf(stderr, "vorn: interrupted; the %d games finished are counted%s\n", s.played,
                 s.played > 0 ? " and kept" : "");
    s.failed = true;
}

// The games worker `index` of `jobs` plays: g with g % jobs == index.
size_t gamesof(size_t index, int jobs, int games) {
    return index < static_cast<size_t>(games) ? (static_cast<size_t>(games) - index - 1) / static_cast<size_t>(jobs) + 1 : 0;
}

// Plays the match in the workers, each handed its games as it starts and
// answering a line a game; counts and prints every game as it comes. False
// when no worker could be started.
bool playmatch(const matchoptions& o, matchscore& s) {
    const matchplan& plan = o.plan;
    workerpool pool;
    const size_t jobs = static_cast<size_t>(plan.jobs);
    const size_t started = startworkers(pool, jobs, [&](size_t index, int, int out) -> int {
        signal(SIGINT, SIG_IGN);
        playworkergames(static_cast<int>(index), plan, out);
    });
    catchinterrupt();
    if (started == 0) {
        std::perror("vorn: fork");
        return false;
    }
    if (started < jobs) std::perror("vorn: fork");
    for (size_t k = 0; k < started; ++k) pool[k].awaited = gamesof(k, plan.jobs, plan.games);
    printheader(plan);
    pdnwriter pdn;
    pdn.file = o.pdnfile;
    pdnwriter* games = o.pdnfile.empty() ? nullptr : &pdn;
    std::vector<workerevent> events;
    while (busyworkers(pool) > 0 && !interrupted) {
        events.clear();
        if (!waitanswers(pool, -1, events)) break;
        for (const workerevent& e : events) {
            if (!e.ended) readanswer(e.line, plan, s, games);
        }
    }
    if (interrupted) {
        endinterrupted(pool, s);
    } else {
        // A worker that sent its last game is about to end.
        for (worker& w : pool) collectworker(w);
        for (size_t k = 0; k < started; ++k) checkworker(pool[k], s);
    }
    writerest(pdn);
    s.failed = s.failed || pdn.failed;
    return true;
}

void printsummary(const matchscore& s) {
    const eloestimate e = estimateelo(s.wins, s.draws, s.losses);
    std::printf("A: %d wins, %d draws, %d losses in %d games: score %.1f%%, Elo %+.0f (95%%: %+.0f to %+.0f)\n",
                s.wins, s.draws, s.losses, s.played, 100 * e.score, e.elo, e.low, e.high);
}

}  // namespace

int matchcommand(const arguments& args) {
    matchoptions o;
    if (const int status = readmatchoptions(args, o); status != PARSED) return status;
    matchplan& plan = o.plan;
    std::string error;
    if (!readopeningfile(o.openingfile, plan.openings, error)) {
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return 2;
    }
    if (!checklibraries(plan)) return 2;
    if (plan.games < 0) plan.games = 2 * static_cast<int>(plan.openings.size());
    if (plan.jobs < 1) plan.jobs = 1;
    if (plan.jobs > plan.games) plan.jobs = plan.games;

    matchscore s;
    if (!playmatch(o, s)) return 1;
    if (s.played == 0) {
        std::fprintf(stderr, "vorn: no game was played\n");
        return 1;
    }
    printsummary(s);
    return s.failed || s.played < plan.games ? 1 : 0;
}

}  // namespace vorn::cli
