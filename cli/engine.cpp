// vorn command, vorn about, vorn analyze and vorn eval: the host interface's
// commands and analysis, as a host program reaches them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/cli.h"
#include "interface/analyze.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/state.h"
#include "search/searchinfo.h"

namespace vorn::cli {
namespace {

// The engine writes its progress to the standard output without ending the
// line; ours start on a line of their own.
void endengineline() {
    std::printf("\n");
}

}  // namespace

bool readint(const std::string& text, int low, int high, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < low || n > high) return false;
    value = static_cast<int>(n);
    return true;
}

int commandcommand(const arguments& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: vorn command TEXT   (for example: vorn command \"set hashsize 256\")\n");
        return 2;
    }
    std::string text;
    for (const std::string& a : args) {
        if (!text.empty()) text += ' ';
        text += a;
    }
    char reply[REPLYSIZE] = "";
    const int result = enginecommandtext(text.c_str(), reply);
    // Of the commands, the initialisation and the table size report their
    // progress on the standard output.
    if (text.rfind("initvorn", 0) == 0 || text.rfind("set hashsize", 0) == 0) endengineline();
    std::printf("%s\nresult %d\n", reply, result);
    return 0;
}

int aboutcommand(const arguments& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: vorn about\n");
        return 2;
    }
    char reply[REPLYSIZE] = "";
    enginecommandtext("about", reply);
    std::printf("%s\n", reply);
    return 0;
}

int evalcommand(const arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vorn eval FEN\n");
        return 2;
    }
    position p;
    if (!readposition(args[0], p)) return 2;
    char reply[REPLYSIZE] = "";
    const int result = staticevaluationreply(p, reply, sizeof reply);
    std::printf("%s\n", reply);
    return result == 1 ? 0 : 1;
}

int analyzecommand(const arguments& args) {
    const char* usagetext = "usage: vorn analyze FEN [--depth D | --time S | --solve] [--hash MB] [--threads N]\n";
    if (args.empty()) {
        std::fprintf(stderr, "%s", usagetext);
        return 2;
    }
    position p;
    if (!readposition(args[0], p)) return 2;
    int mode = ANALYZE_TIME;
    int maxdepth = 0;
    double seconds = 1.0;
    int hashmb = 0;
    bool modeset = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasvalue = i + 1 < args.size();
        if (modeset && (a == "--depth" || a == "--time" || a == "--solve")) {
            std::fprintf(stderr, "vorn: give one of --depth, --time and --solve\n");
            return 2;
        }
        if (a == "--solve") {
            mode = 2;
            modeset = true;
        } else if (a == "--depth" && hasvalue) {
            if (!readint(args[++i], 1, 97, maxdepth)) {
                std::fprintf(stderr, "vorn: the depth \"%s\" is not a number from 1 to 97\n", args[i].c_str());
                return 2;
            }
            mode = ANALYZE_DEPTH;
            modeset = true;
        } else if (a == "--time" && hasvalue) {
            if (!readseconds(args[++i], seconds)) return 2;
            mode = ANALYZE_TIME;
            modeset = true;
        } else if (a == "--threads" && hasvalue) {
            // For this run only; the stored setting stays as it is.
            int threads = 1;
            if (!readthreads(args[++i], threads)) return 2;
            interfaceglobals.values.threads = threads;
        } else if (a == "--hash" && hasvalue) {
            if (!readint(args[++i], HASHSIZEMIN, HASHSIZEMAX, hashmb)) {
                std::fprintf(stderr, "vorn: the table size \"%s\" is not a number of MB from %d to %d\n",
                             args[i].c_str(), HASHSIZEMIN, HASHSIZEMAX);
                return 2;
            }
        } else {
            std::fprintf(stderr, "%s", usagetext);
            return 2;
        }
    }
    if (hashmb > 0) {
        // The size for this run only; the stored setting stays as it is.
        char reply[REPLYSIZE] = "";
        const int done = sethashsize(hashmb, reply, sizeof reply);
        endengineline();
        if (done != 1) {
            std::fprintf(stderr, "vorn: %s\n", reply);
            return 1;
        }
    }
    int32_t staticvalue = 0;
    char status[STATUSTEXTSIZE] = "";
    const int value = analyzebody(p, mode, maxdepth, seconds, &staticvalue, status);
    endengineline();
    std::printf("%s\nvalue %d\nstatic evaluation %d\n", status, value, static_cast<int>(staticvalue));
    return 0;
}

}  // namespace vorn::cli
