// The worker side of vorn match.
#include "cli/matchworker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "platform/writeall.h"

namespace vorn::cli {
namespace {

// Copies a file, for loading a second, independent copy of one library.
bool copyfile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && out.good();
}

bool samefile(const std::string& first, const std::string& second) {
    struct stat sa {}, sb {};
    return stat(first.c_str(), &sa) == 0 && stat(second.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The library from a copy of its file in a folder of its own; the copy is
// removed at once (the loaded library stays mapped).
bool loadcopy(const std::string& path, enginelibrary& lib, std::string& error) {
    char folder[] = "/tmp/vorn_match_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "cannot make a folder for the second copy of " + path;
        return false;
    }
    const std::string copy = std::string(folder) + "/second.so";
    const bool loaded = copyfile(path, copy) && loadengine(copy, EXPORT_GETMOVE, lib, error);
    if (!loaded && error.empty()) error = "cannot copy " + path;
    unlink(copy.c_str());
    rmdir(folder);
    return loaded;
}

void removetree(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Sets the engine's search threads through its command channel; false, with
// the reason, when it has none or refuses.
bool setthreads(const enginelibrary& lib, int threads, const std::string& name, std::string& error) {
    if (threads == 0) return true;
    char reply[VORN_REPLYSIZE] = "";
    const std::string command = "set threads " + std::to_string(threads);
    if (lib.enginecommand == nullptr || lib.enginecommand(command.c_str(), reply) != VORN_COMMANDDONE) {
        error = name + " does not take \"" + command + "\"" + (reply[0] ? std::string(": ") + reply : "");
        return false;
    }
    return true;
}

// Gives an engine its settings for this match only: it reads and writes
// its settings in a folder of its own (made in `scratch`), which starts as a
// copy of the user's, so that the stored settings stay as they are. The
// first command loads the settings; every later one only changes them.
bool applysettings(const enginelibrary& lib, const enginesettings& settings, const std::string& scratch,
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
    const std::string usersettings = platform::settingslocation();
    if (std::ifstream(usersettings)) copyfile(usersettings, folder + "/settings");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    char reply[VORN_REPLYSIZE] = "";
    for (const auto& [setting, value] : settings) {
        const std::string command = "set " + setting + " " + value;
        if (lib.enginecommand(command.c_str(), reply) != VORN_COMMANDDONE) {
            error = std::string("engine ") + name + " refused \"" + command + "\": " + reply;
            return false;
        }
    }
    return true;
}

// Loads both engines and sets their threads. Settings given for the match
// hold for its games only: the engines keep the thread counts in a settings
// folder of this worker, never in the user's.
bool loadengines(const matchplan& plan, enginelibrary& a, enginelibrary& b, std::string& error) {
    char settingsfolder[] = "/tmp/vorn_match_settings_XXXXXX";
    const bool ownsettings =
        (plan.threads.first != 0 || plan.threads.second != 0) && mkdtemp(settingsfolder) != nullptr;
    if (ownsettings) setenv("XDG_CONFIG_HOME", settingsfolder, 1);
    const bool ready = loadboth(plan.first, plan.second, a, b, error) &&
                       setthreads(a, plan.threads.first, plan.first, error) &&
                       setthreads(b, plan.threads.second, plan.second, error);
    if (ownsettings) removetree(settingsfolder);
    return ready;
}

// Gives both engines the settings of the match in a scratch folder, which
// is returned (empty when there are none).
bool applymatchsettings(const matchplan& plan, const enginelibrary& a, const enginelibrary& b,
                        std::string& scratch, std::string& error) {
    if (plan.firstsettings.empty() && plan.secondsettings.empty()) return true;
    char folder[] = "/tmp/vorn_match_settings_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "cannot make a folder for the engines' settings";
        return false;
    }
    scratch = folder;
    return applysettings(a, plan.firstsettings, scratch, "A", error) &&
           applysettings(b, plan.secondsettings, scratch, "B", error);
}

// An engine that hangs ends its worker, whose games then go missing from
// the score: far beyond any hard time limit.
void armwatchdog(double seconds) { alarm(static_cast<unsigned>(30 + 20 * seconds)); }
void disarmwatchdog() { alarm(0); }

// "g blackpoints plies reason | moves"
std::string gameline(int g, const refereedgame& r) {
    std::string line = std::to_string(g) + " " + std::to_string(r.blackpoints) + " " + std::to_string(r.plies) +
                       " " + r.reason + " |";
    for (const std::string& m : r.moves) line += " " + m;
    return line + "\n";
}

[[noreturn]] void failworker(int fd, const std::string& error, const std::string& scratch) {
    if (!scratch.empty()) removetree(scratch);
    dprintf(fd, "error %s\n", error.c_str());
    _exit(1);
}

}  // namespace

const opening& openingofgame(const matchplan& plan, int g) {
    return plan.openings[static_cast<size_t>(g / 2) % plan.openings.size()];
}

bool loadboth(const std::string& first, const std::string& second, enginelibrary& a, enginelibrary& b,
              std::string& error) {
    if (!loadengine(first, EXPORT_GETMOVE, a, error)) return false;
    if (!samefile(first, second)) return loadengine(second, EXPORT_GETMOVE, b, error);
    return loadcopy(second, b, error);
}

void playworkergames(int worker, const matchplan& plan, int fd) {
    // The engines' own console messages would mix with the match's.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    enginelibrary a, b;
    std::string error, scratch;
    if (!loadengines(plan, a, b, error)) failworker(fd, error, scratch);
    if (!applymatchsettings(plan, a, b, scratch, error)) failworker(fd, error, scratch);
    const moveguard watchdog{armwatchdog, disarmwatchdog};  // armed with the time of the engine to move
    for (int g = worker; g < plan.games; g += plan.jobs) {
        const bool ablack = firstisblack(g);
        const double bseconds = secondsofsecond(plan);
        const movetimes times{ablack ? plan.seconds : bseconds, ablack ? bseconds : plan.seconds};
        const refereedgame r = refereegame(openingofgame(plan, g), ablack ? a.getmove : b.getmove,
                                           ablack ? b.getmove : a.getmove, times, watchdog);
        const std::string line = gameline(g, r);
        if (!platform::writeall(fd, line)) break;
    }
    if (!scratch.empty()) removetree(scratch);
    _exit(0);
}

bool readworkeranswer(const std::string& line, workeranswer& answer) {
    answer = workeranswer{};
    if (line.rfind("error ", 0) == 0) {
        answer.error = true;
        answer.message = line.substr(6);
        return true;
    }
    int used = 0;
    refereedgame& r = answer.played;
    if (std::sscanf(line.c_str(), "%d %d %d %n", &answer.game, &r.blackpoints, &r.plies, &used) < 3) return false;
    const std::string rest = line.substr(static_cast<size_t>(used));
    const size_t bar = rest.find(" |");
    r.reason = rest.substr(0, bar);
    if (bar != std::string::npos) {
        std::istringstream words(rest.substr(bar + 2));
        for (std::string m; words >> m;) r.moves.push_back(m);
    }
    return true;
}

}  // namespace vorn::cli
