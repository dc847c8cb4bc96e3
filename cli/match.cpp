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

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/captures.h"
#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "interface/hostboard.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// Draws by rule: a game this long, or this many plies without a man moving
// or a capture (forty moves each).
constexpr int MAXGAMEPLIES = 400;
constexpr int QUIETPLIESDRAW = 80;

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

struct gameresult {
    int blackpoints = 1;  // 2 a black win, 1 a draw, 0 a white win
    int plies = 0;
    std::string reason;
    std::vector<std::string> moves;  // in record notation, the opening's included
};

// Plays one game from the opening; the referee checks every move and ends
// the game by the rules, not by the engines' claims.
gameresult playgame(const opening& o, const library& black, const library& white, double seconds) {
    gameresult r;
    position p = startposition();
    for (const move& m : o.moves) {
        r.moves.push_back(recordtext(p, m));
        makemove(p, m);
    }
    r.plies = static_cast<int>(o.moves.size());
    std::map<std::array<uint32_t, 5>, int> seen;  // positions since the last man move or capture
    int quiet = 0;
    bool firstmove[3] = {false, true, true};
    char status[STATUSTEXTSIZE];
    for (;;) {
        movelist list;
        if (legalmoves(p, list) == 0) {
            r.blackpoints = p.color == BLACK ? 0 : 2;
            r.reason = p.color == BLACK ? "black cannot move" : "white cannot move";
            return r;
        }
        if (r.plies >= MAXGAMEPLIES) {
            r.reason = "move limit";
            return r;
        }
        const library& mover = p.color == BLACK ? black : white;
        int board[8][8];
        positiontoboard(p, board);
        int flag = 0;
        // An engine that hangs ends its worker, whose games then go missing
        // from the score: far beyond any hard time limit.
        alarm(static_cast<unsigned>(30 + 20 * seconds));
        mover.getmove(board, p.color, seconds, status, &flag, firstmove[p.color] ? INFO_NEWGAME : 0);
        alarm(0);
        firstmove[p.color] = false;
        position after{};
        boardtoposition(board, after);
        after.color = p.color ^ 3;
        move played{};
        if (!findplayed(p, after, played)) {
            r.blackpoints = p.color == BLACK ? 0 : 2;
            r.reason = p.color == BLACK ? "black played an illegal move" : "white played an illegal move";
            return r;
        }
        const bool irreversible = iscapture(played, p.color) || (p.color == BLACK ? played.blackmen : played.whitemen);
        r.moves.push_back(recordtext(p, played));
        p = after;
        ++r.plies;
        if (irreversible) {
            seen.clear();
            quiet = 0;
        } else if (++quiet >= QUIETPLIESDRAW) {
            r.reason = "forty moves without a man move or capture";
            return r;
        }
        const std::array<uint32_t, 5> key = {p.blackmen, p.blackkings, p.whitemen, p.whitekings,
                                             static_cast<uint32_t>(p.color)};
        if (++seen[key] >= 3) {
            r.reason = "threefold repetition";
            return r;
        }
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
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        if (!readthreads(text, counts.first)) return false;
        counts.second = counts.first;
        return true;
    }
    return readthreads(text.substr(0, comma), counts.first) && readthreads(text.substr(comma + 1), counts.second);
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
[[noreturn]] void worker(int index, int jobs, int games, const std::vector<opening>& openings,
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
        const gameresult r = playgame(o, firstisblack ? a : b, firstisblack ? b : a, seconds);
        std::string moves;
        for (const std::string& m : r.moves) moves += " " + m;
        dprintf(fd, "%d %d %d %s |%s\n", g, r.blackpoints, r.plies, r.reason.c_str(), moves.c_str());
    }
    if (!scratch.empty()) removetree(scratch);
    _exit(0);
}

}  // namespace

int matchcommand(const arguments& args) {
    static const char USAGE[] =
        "usage: vorn match LIBRARY1 LIBRARY2 --openings FILE [--time S] [--games N] [--jobs J] [--pdn FILE]\n"
        "                  [--threads N | --threads N,M] [--set1 NAME=VALUE]... [--set2 NAME=VALUE]...\n";
    if (args.size() < 2) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    const std::string first = args[0], second = args[1];
    std::string openingfile, pdnfile;
    double seconds = 0.1;
    int games = -1;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    threadcounts threads;
    enginesettings firstsettings, secondsettings;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s", USAGE);
            return 2;
        }
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        if (option == "--openings") {
            openingfile = value;
        } else if (option == "--pdn") {
            pdnfile = value;
        } else if (option == "--set1" || option == "--set2") {
            const size_t equals = value.find('=');
            const std::string name = value.substr(0, equals);
            const bool word = !name.empty() && name.find_first_of(" \t\n") == std::string::npos;
            if (equals == std::string::npos || !word || equals + 1 >= value.size() || value.size() > 200) {
                std::fprintf(stderr, "vorn: %s wants NAME=VALUE, such as book=0, not \"%s\"\n", option.c_str(),
                             value.c_str());
                return 2;
            }
            (option == "--set1" ? firstsettings : secondsettings).emplace_back(name, value.substr(equals + 1));
        } else if (option == "--time") {
            if (!readseconds(value, seconds)) return 2;
        } else if (option == "--games") {
            if (!readint(value, 1, 1000000, games)) {
                std::fprintf(stderr, "vorn: the number of games \"%s\" is not a count of 1 or more\n", value.c_str());
                return 2;
            }
        } else if (option == "--threads") {
            if (!readthreadcounts(value, threads)) return 2;
        } else if (option == "--jobs") {
            if (!readint(value, 1, 256, jobs)) {
                std::fprintf(stderr, "vorn: the number of jobs \"%s\" is not within 1..256\n", value.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "vorn: unknown option \"%s\"\n%s", option.c_str(), USAGE);
            return 2;
        }
    }
    if (openingfile.empty()) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    std::vector<opening> openings;
    if (!readopenings(openingfile, openings)) return 2;
    {
        // Refuse a library that cannot be loaded before any worker starts.
        library a, b;
        std::string error;
        if (!loadboth(first, second, a, b, error)) {
            std::fprintf(stderr, "vorn: %s\n", error.c_str());
            return 2;
        }
        dlclose(b.handle);
        dlclose(a.handle);
    }
    if (games < 0) games = 2 * static_cast<int>(openings.size());
    if (jobs < 1) jobs = 1;
    if (jobs > games) jobs = games;

    int channel[2];
    if (pipe(channel) != 0) {
        std::perror("vorn: pipe");
        return 1;
    }
    std::fflush(stdout);
    std::vector<pid_t> workers;
    for (int w = 0; w < jobs; ++w) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("vorn: fork");
            break;
        }
        if (pid == 0) {
            close(channel[0]);
            worker(w, jobs, games, openings, first, second, seconds, threads, channel[1], firstsettings,
                   secondsettings);
        }
        workers.push_back(pid);
    }
    close(channel[1]);

    auto described = [](const std::string& path, const enginesettings& settings) {
        std::string text = path;
        for (size_t k = 0; k < settings.size(); ++k)
            text += (k == 0 ? " (" : ", ") + settings[k].first + " " + settings[k].second;
        return settings.empty() ? text : text + ")";
    };
    std::printf("match: A = %s, B = %s, %d games at %.3g s a move", described(first, firstsettings).c_str(),
                described(second, secondsettings).c_str(), games, seconds);
    if (threads.first != 0) std::printf(", A on %d thread%s, B on %d", threads.first, threads.first == 1 ? "" : "s",
                                        threads.second);
    std::printf("\n");
    int wins = 0, draws = 0, losses = 0, played = 0;
    bool failed = false;
    FILE* results = fdopen(channel[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    while (results != nullptr && getline(&line, &capacity, results) > 0) {
        int g = 0, blackpoints = 0, plies = 0, used = 0;
        if (std::strncmp(line, "error ", 6) == 0) {
            std::fprintf(stderr, "vorn: %s", line + 6);
            failed = true;
            continue;
        }
        if (std::sscanf(line, "%d %d %d %n", &g, &blackpoints, &plies, &used) < 3 || g < 0 || g >= games) continue;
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
        wins += apoints == 2;
        draws += apoints == 1;
        losses += apoints == 0;
        ++played;
        const opening& o = openings[static_cast<size_t>(g / 2) % openings.size()];
        const char* result = blackpoints == 2 ? "1-0" : blackpoints == 1 ? "1/2-1/2" : "0-1";
        std::printf("game %d: %s, A %s: %s after %d plies (%s)\n", g + 1, o.text.c_str(), aisblack ? "black" : "white",
                    result, plies, reason.c_str());
        std::fflush(stdout);
        if (!pdnfile.empty()) {
            pdngame game;
            game.event = "Vorn match, game " + std::to_string(g + 1) + " (" + reason + ")";
            game.black = aisblack ? first : second;
            game.white = aisblack ? second : first;
            game.result = result;
            game.moves = moves;
            if (!appendpdn(pdnfile, game)) {
                std::fprintf(stderr, "vorn: cannot write %s\n", pdnfile.c_str());
                failed = true;
            }
        }
    }
    std::free(line);
    if (results != nullptr) std::fclose(results);
    for (const pid_t pid : workers) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "vorn: a worker ended by signal %d (%s); its remaining games are missing\n",
                         WTERMSIG(status), WTERMSIG(status) == SIGALRM ? "an engine did not move" : "the engine failed");
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    if (played == 0) {
        std::fprintf(stderr, "vorn: no game was played\n");
        return 1;
    }
    // The score per game and its spread give the Elo difference and a 95%
    // interval around it.
    const double n = played;
    const double score = (wins + 0.5 * draws) / n;
    const double variance = (wins * (1 - score) * (1 - score) + draws * (0.5 - score) * (0.5 - score) +
                             losses * score * score) /
                            n;
    const double margin = 1.96 * std::sqrt(variance / n);
    auto elo = [](double s) {
        if (s <= 0) return -999.0;
        if (s >= 1) return 999.0;
        return -400.0 * std::log10(1.0 / s - 1.0);
    };
    std::printf("A: %d wins, %d draws, %d losses in %d games: score %.1f%%, Elo %+.0f (95%%: %+.0f to %+.0f)\n",
                wins, draws, losses, played, 100 * score, elo(score), elo(score - margin), elo(score + margin));
    return failed || played < games ? 1 : 0;
}

}  // namespace vorn::cli
