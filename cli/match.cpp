// vorn match: games between two engine libraries, loaded as a host loads
// them, from a list of openings; each opening is played twice with the
// colours exchanged. Prints every game and the score of the first library
// with an Elo estimate. The games run in worker processes of their own.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/threadlist.h"
#include "cli/workers.h"
#include "game/elo.h"
#include "game/rules.h"
#include "interface/hostboard.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// A game this long is drawn.
constexpr int MAXGAMEPLIES = 400;

using getmovefunction = int (*)(int[8][8], int, double, char*, int*, int);
using enginecommandfunction = int (*)(const char*, char*);

struct library {
    void* handle = nullptr;
    getmovefunction getmove = nullptr;
    enginecommandfunction enginecommand = nullptr;  // null when the library has none
};

// Settings of one engine for one match, such as "book 0": each is sent as
// the command "set NAME VALUE".
using enginesettings = std::vector<std::pair<std::string, std::string>>;

// Copies a file, for loading a second, independent copy of one library.
bool copyfile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && out.good();
}

bool load(const std::string& path, library& lib, std::string& error) {
    lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib.handle == nullptr) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + path;
        return false;
    }
    lib.getmove = reinterpret_cast<getmovefunction>(dlsym(lib.handle, "getmove"));
    lib.enginecommand = reinterpret_cast<enginecommandfunction>(dlsym(lib.handle, "enginecommand"));
    if (lib.getmove == nullptr) {
        error = path + " exports no getmove";
        return false;
    }
    return true;
}

// Loads both libraries; the same file twice is loaded from a private copy
// the second time, so that the two engines share no state.
bool loadboth(const std::string& first, const std::string& second, library& a, library& b, std::string& error) {
    if (!load(first, a, error)) return false;
    struct stat sa {}, sb {};
    const bool same = stat(first.c_str(), &sa) == 0 && stat(second.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
                      sa.st_ino == sb.st_ino;
    if (!same) return load(second, b, error);
    char folder[] = "/tmp/vorn_match_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "cannot make a folder for the second copy of " + second;
        return false;
    }
    const std::string copy = std::string(folder) + "/second.so";
    const bool loaded = copyfile(second, copy) && load(copy, b, error);
    if (!loaded && error.empty()) error = "cannot copy " + second;
    unlink(copy.c_str());  // the loaded copy stays mapped
    rmdir(folder);
    return loaded;
}

struct matchgame {
    int blackpoints = 1;  // 2 a black win, 1 a draw, 0 a white win
    int plies = 0;
    std::string reason;
    std::vector<std::string> moves;  // in record notation, the opening's included
};

// The referee's rules: a game of MAXGAMEPLIES plies is drawn, and the draws
// by rule are found right after the move that makes them. The position
// after the opening is the first one the repetition rule counts.
gamerules refereerules() {
    gamerules rules;
    rules.plylimit = MAXGAMEPLIES;
    rules.quietlimit = QUIETPLIESDRAW;
    rules.repetition = true;
    rules.countfirst = false;
    rules.drawsfirst = true;
    return rules;
}

int blackpointsof(const std::string& result) { return result == "1-0" ? 2 : result == "0-1" ? 0 : 1; }

// One engine move through its getmove; after is the position it leaves.
position askmove(const library& mover, const position& p, double seconds, bool newgame, char* status) {
    int board[8][8];
    positiontoboard(p, board);
    int flag = 0;
    // An engine that hangs ends its worker, whose games then go missing
    // from the score: far beyond any hard time limit.
    alarm(static_cast<unsigned>(30 + 20 * seconds));
    mover.getmove(board, p.color, seconds, status, &flag, newgame ? INFO_NEWGAME : 0);
    alarm(0);
    position after{};
    boardtoposition(board, after);
    after.color = p.color ^ 3;
    return after;
}

// Plays one game from the opening; the referee checks every move and ends
// the game by the rules, not by the engines' claims.
matchgame playgame(const opening& o, const library& black, const library& white, double seconds) {
    matchgame r;
    position p = startposition();
    for (const move& m : o.moves) {
        r.moves.push_back(recordtext(p, m));
        makemove(p, m);
    }
    gamestate game;
    startgame(game, refereerules(), p, static_cast<int>(o.moves.size()));
    bool firstmove[3] = {false, true, true};
    char status[STATUSTEXTSIZE];
    for (;;) {
        r.plies = game.plies;
        const gameend end = gameresult(game);
        if (end.over) {
            r.blackpoints = blackpointsof(end.result);
            r.reason = end.reason;
            return r;
        }
        const position before = game.now;
        const position after = askmove(before.color == BLACK ? black : white, before, seconds,
                                       firstmove[before.color], status);
        firstmove[before.color] = false;
        move played{};
        if (!findplayed(before, after, played)) {
            r.blackpoints = before.color == BLACK ? 0 : 2;
            r.reason = before.color == BLACK ? "black played an illegal move" : "white played an illegal move";
            return r;
        }
        r.moves.push_back(recordtext(before, played));
        playmove(game, played);
    }
}

bool readopenings(const std::string& file, std::vector<opening>& openings) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "vorn: cannot read %s\n", file.c_str());
        return false;
    }
    std::string error;
    if (!readopeninglist(in, openings, error)) {
        std::fprintf(stderr, "vorn: %s %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Search threads of each engine; 0 leaves the engine as it starts.
struct threadcounts {
    int first = 0;
    int second = 0;
};

// "N" for both engines or "N,M" for the first and the second.
bool readthreadcounts(const std::string& text, threadcounts& counts) {
    int list[2] = {0, 0};
    int n = 0;
    if (!readthreadlist(text, 2, list, n)) return false;
    counts.first = list[0];
    counts.second = n == 2 ? list[1] : list[0];
    return true;
}

// Sets the engine's search threads through its command channel; false, with
// the reason, when it has none or refuses.
bool setthreads(const library& lib, int threads, const std::string& name, std::string& error) {
    if (threads == 0) return true;
    char reply[1024] = "";
    const std::string command = "set threads " + std::to_string(threads);
    if (lib.enginecommand == nullptr || lib.enginecommand(command.c_str(), reply) != 1) {
        error = name + " does not take \"" + command + "\"" + (reply[0] ? std::string(": ") + reply : "");
        return false;
    }
    return true;
}

// Gives an engine its settings for this match only: it reads and writes
// its settings in a folder of its own (made in `scratch`), which starts as a
// copy of the user's, so that the stored settings stay as they are. The
// first command loads the settings; every later one only changes them.
bool applysettings(const library& lib, const enginesettings& settings, const std::string& scratch,
                   const char* name, std::string& error) {
    if (settings.empty()) return true;
    if (lib.enginecommand == nullptr) {
        error = std::string("engine ") + name + " has no enginecommand for its settings";
        return false;
    }
    const std::string config = scratch + "/" + name;
    const std::string folder = config + "/Quellwright/Vorn";
    if (mkdir(config.c_str(), 0700) != 0 || mkdir((config + "/Quellwright").c_str(), 0700) != 0 ||
        mkdir(folder.c_str(), 0700) != 0) {
        error = "cannot make a settings folder in " + scratch;
        return false;
    }
    std::string usersettings = platform::settingslocation();
    if (std::ifstream(usersettings)) copyfile(usersettings, folder + "/settings");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    char reply[1024] = "";
    for (const auto& [setting, value] : settings) {
        const std::string command = "set " + setting + " " + value;
        if (lib.enginecommand(command.c_str(), reply) != 1) {
            error = std::string("engine ") + name + " refused \"" + command + "\": " + reply;
            return false;
        }
    }
    return true;
}

void removetree(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A worker: loads the libraries, plays the games g with g % jobs == worker
// and writes "g blackpoints plies reason" lines to fd.
[[noreturn]] void playgames(int index, int jobs, int games, const std::vector<opening>& openings,
                         const std::string& first, const std::string& second, double seconds,
                         const threadcounts& threads, int fd, const enginesettings& firstsettings,
                         const enginesettings& secondsettings) {
    // The engines' own console messages would mix with the match's.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    // Settings given for the match hold for its games only: the engines keep
    // them in a settings folder of this worker, never in the user's.
    char settingsfolder[] = "/tmp/vorn_match_settings_XXXXXX";
    const bool ownsettings = (threads.first != 0 || threads.second != 0) && mkdtemp(settingsfolder) != nullptr;
    if (ownsettings) setenv("XDG_CONFIG_HOME", settingsfolder, 1);
    library a, b;
    std::string error;
    const bool ready = loadboth(first, second, a, b, error) && setthreads(a, threads.first, first, error) &&
                       setthreads(b, threads.second, second, error);
    if (ownsettings) {
        std::error_code ignored;
        std::filesystem::remove_all(settingsfolder, ignored);
    }
    if (!ready) {
        dprintf(fd, "error %s\n", error.c_str());
        _exit(1);
    }
    std::string scratch;
    if (!firstsettings.empty() || !secondsettings.empty()) {
        char folder[] = "/tmp/vorn_match_settings_XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            dprintf(fd, "error cannot make a folder for the engines' settings\n");
            _exit(1);
        }
        scratch = folder;
        const bool applied = applysettings(a, firstsettings, scratch, "A", error) &&
                             applysettings(b, secondsettings, scratch, "B", error);
        if (!applied) {
            removetree(scratch);
            dprintf(fd, "error %s\n", error.c_str());
            _exit(1);
        }
    }
    for (int g = index; g < games; g += jobs) {
        const opening& o = openings[static_cast<size_t>(g / 2) % openings.size()];
        const bool firstisblack = g % 2 == 0;
        const matchgame r = playgame(o, firstisblack ? a : b, firstisblack ? b : a, seconds);
        std::string moves;
        for (const std::string& m : r.moves) moves += " " + m;
        dprintf(fd, "%d %d %d %s |%s\n", g, r.blackpoints, r.plies, r.reason.c_str(), moves.c_str());
    }
    if (!scratch.empty()) removetree(scratch);
    _exit(0);
}

// What the command line asks of a match.
struct matchoptions {
    std::string first, second;  // the two libraries, A and B
    std::string openingfile, pdnfile;
    double seconds = 0.1;
    int games = -1;  // -1: both colours of every opening
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    threadcounts threads;
    enginesettings firstsettings, secondsettings;
};

constexpr char USAGE[] =
    "usage: vorn match LIBRARY1 LIBRARY2 --openings FILE [--time S] [--games N] [--jobs J] [--pdn FILE]\n"
    "                  [--threads N | --threads N,M] [--set1 NAME=VALUE]... [--set2 NAME=VALUE]...\n";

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

// Reads one option and its value; prints a message and returns false for a
// bad one.
bool readoption(const std::string& option, const std::string& value, matchoptions& o) {
    if (option == "--openings") {
        o.openingfile = value;
    } else if (option == "--pdn") {
        o.pdnfile = value;
    } else if (option == "--set1" || option == "--set2") {
        return readsetting(option, value, option == "--set1" ? o.firstsettings : o.secondsettings);
    } else if (option == "--time") {
        return readseconds(value, o.seconds);
    } else if (option == "--games") {
        if (!readint(value, 1, 1000000, o.games)) {
            std::fprintf(stderr, "vorn: the number of games \"%s\" is not a count of 1 or more\n", value.c_str());
            return false;
        }
    } else if (option == "--threads") {
        return readthreadcounts(value, o.threads);
    } else if (option == "--jobs") {
        if (!readint(value, 1, 256, o.jobs)) {
            std::fprintf(stderr, "vorn: the number of jobs \"%s\" is not within 1..256\n", value.c_str());
            return false;
        }
    } else {
        std::fprintf(stderr, "vorn: unknown option \"%s\"\n%s", option.c_str(), USAGE);
        return false;
    }
    return true;
}

// Where the parser puts the options' texts, which readoption reads from the
// parsed results instead: it must outlive the parse.
struct optiontexts {
    std::string one;
    std::vector<std::string> many;
};

// The match's parser: the two libraries, then the options as strings,
// which readoption checks.
void describematch(CLI::App& app, matchoptions& o, optiontexts& texts) {
    setupcommand(app, "vorn match ./libvorn_new.so /tmp/other/libvorn_new.so --openings data/openings.txt --time 0.2");
    app.add_option("LIBRARY1", o.first, "engine A: a library with the host interface")->required();
    app.add_option("LIBRARY2", o.second, "engine B")->required();
    std::string& ignored = texts.one;
    std::vector<std::string>& many = texts.many;
    app.add_option("--openings", ignored, "the openings, one a line, each played with both colours")
        ->required()
        ->type_name("FILE");
    app.add_option("--time", ignored, "seconds a move")->default_str("0.1")->type_name("S");
    app.add_option("--games", ignored, "games to play (default: both colours of every opening)")->type_name("N");
    app.add_option("--jobs", ignored, "games at once (default: the processors here)")->type_name("J");
    app.add_option("--pdn", ignored, "append the games to this PDN file")->type_name("FILE");
    app.add_option("--threads", ignored, "search threads of both engines, or of A and B (N,M)")->type_name("N[,M]");
    app.add_option("--set1", many, "an engine setting of A, such as book=0 (repeatable)")->type_name("NAME=VALUE");
    app.add_option("--set2", many, "an engine setting of B (repeatable)")->type_name("NAME=VALUE");
}

// The options of the command line: PARSED, or the exit status after a
// message.
int readmatchoptions(const arguments& args, matchoptions& o) {
    CLI::App app{"Plays games between two engine libraries, both colours of each opening, in worker\n"
                 "processes, and tells the score, the Elo difference and its margin.",
                 "vorn match"};
    optiontexts texts;
    describematch(app, o, texts);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    const bool good = readoptionvalues(
        app, [&o](const std::string& name, const std::string& value) { return readoption(name, value, o); });
    return good ? PARSED : EXITUSAGE;
}

// Refuses a library that cannot be loaded before any worker starts.
bool checklibraries(const matchoptions& o) {
    library a, b;
    std::string error;
    if (!loadboth(o.first, o.second, a, b, error)) {
        std::fprintf(stderr, "vorn: %s\n", error.c_str());
        return false;
    }
    dlclose(b.handle);
    dlclose(a.handle);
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

void printheader(const matchoptions& o) {
    std::printf("match: A = %s, B = %s, %d games at %.3g s a move", described(o.first, o.firstsettings).c_str(),
                described(o.second, o.secondsettings).c_str(), o.games, o.seconds);
    if (o.threads.first != 0)
        std::printf(", A on %d thread%s, B on %d", o.threads.first, o.threads.first == 1 ? "" : "s", o.threads.second);
    std::printf("\n");
}

// The games of A so far.
struct matchscore {
    int wins = 0, draws = 0, losses = 0, played = 0;
    bool failed = false;
};

// One game's line from a worker: "g blackpoints plies reason | moves".
// Counts it, prints it and appends it to the PDN file; lines that are not
// a game are left out.
void reportgame(const char* line, const matchoptions& o, const std::vector<opening>& openings, matchscore& s) {
    int g = 0, blackpoints = 0, plies = 0, used = 0;
    if (std::strncmp(line, "error ", 6) == 0) {
        std::fprintf(stderr, "vorn: %s\n", line + 6);
        s.failed = true;
        return;
    }
    if (std::sscanf(line, "%d %d %d %n", &g, &blackpoints, &plies, &used) < 3 || g < 0 || g >= o.games) return;
    std::string rest = line + used;
    if (!rest.empty() && rest.back() == '\n') rest.pop_back();
    const size_t bar = rest.find(" |");
    const std::string reason = rest.substr(0, bar);
    std::vector<std::string> moves;
    if (bar != std::string::npos) {
        std::istringstream words(rest.substr(bar + 2));
        for (std::string m; words >> m;) moves.push_back(m);
    }
    const bool aisblack = g % 2 == 0;
    const int apoints = aisblack ? blackpoints : 2 - blackpoints;
    s.wins += apoints == 2;
    s.draws += apoints == 1;
    s.losses += apoints == 0;
    ++s.played;
    const opening& op = openings[static_cast<size_t>(g / 2) % openings.size()];
    const char* result = blackpoints == 2 ? "1-0" : blackpoints == 1 ? "1/2-1/2" : "0-1";
    const char* winner = blackpoints == 2 ? "Black wins" : blackpoints == 1 ? "drawn" : "White wins";
    std::printf("game %d: %s, A %s: %s %s after %d plies (%s)\n", g + 1, op.text.c_str(),
                aisblack ? "black" : "white", result, winner, plies, reason.c_str());
    std::fflush(stdout);
    if (o.pdnfile.empty()) return;
    pdngame game;
    game.event = "Vorn match, game " + std::to_string(g + 1) + " (" + reason + ")";
    game.black = shortname(aisblack ? o.first : o.second);
    game.white = shortname(aisblack ? o.second : o.first);
    game.result = result;
    game.moves = moves;
    if (!appendpdn(o.pdnfile, game)) {
        std::fprintf(stderr, "vorn: cannot write %s\n", o.pdnfile.c_str());
        s.failed = true;
    }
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

// The games worker `index` of `jobs` plays: g with g % jobs == index.
size_t gamesof(size_t index, int jobs, int games) {
    return index < static_cast<size_t>(games) ? (static_cast<size_t>(games) - index - 1) / static_cast<size_t>(jobs) + 1 : 0;
}

// Plays the match in the workers, each handed its games as it starts and
// answering a line a game; counts and prints every game as it comes. False
// when no worker could be started.
bool playmatch(const matchoptions& o, const std::vector<opening>& openings, matchscore& s) {
    workerpool pool;
    const size_t jobs = static_cast<size_t>(o.jobs);
    const size_t started = startworkers(pool, jobs, [&](size_t index, int, int out) -> int {
        playgames(static_cast<int>(index), o.jobs, o.games, openings, o.first, o.second, o.seconds, o.threads, out,
               o.firstsettings, o.secondsettings);
    });
    if (started == 0) {
        std::perror("vorn: fork");
        return false;
    }
    if (started < jobs) std::perror("vorn: fork");
    for (size_t k = 0; k < started; ++k) pool[k].awaited = gamesof(k, o.jobs, o.games);
    printheader(o);
    std::vector<workerevent> events;
    while (busyworkers(pool) > 0) {
        events.clear();
        if (!waitanswers(pool, -1, events)) break;
        for (const workerevent& e : events) {
            if (!e.ended) reportgame(e.line.c_str(), o, openings, s);
        }
    }
    // A worker that sent its last game is about to end.
    for (worker& w : pool) collectworker(w);
    for (size_t k = 0; k < started; ++k) checkworker(pool[k], s);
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
    std::vector<opening> openings;
    if (!readopenings(o.openingfile, openings) || !checklibraries(o)) return 2;
    if (o.games < 0) o.games = 2 * static_cast<int>(openings.size());
    if (o.jobs < 1) o.jobs = 1;
    if (o.jobs > o.games) o.jobs = o.games;

    matchscore s;
    if (!playmatch(o, openings, s)) return 1;
    if (s.played == 0) {
        std::fprintf(stderr, "vorn: no game was played\n");
        return 1;
    }
    printsummary(s);
    return s.failed || s.played < o.games ? 1 : 0;
}

}  // namespace vorn::cli
