// The log file and the board printout.
#include "log/log.h"

#include "log/console.h"
#include "platform/platform.h"

namespace vorn {
namespace {

// Finds and writes the log file, and prints boards to it or to the console. logpath builds the
// path on demand from the documents folder and the instance suffix and keeps it until
// forgetlogpath or a new suffix discards it. openlog returns null when there is no usable path or
// file, and the writing functions accept that null and do nothing, so callers need not check.
std::string instancesuffix;
std::string path;
bool pathbuilt = false;

constexpr size_t MAXLOGPATH = 255;

// The board printout, built once for the log and the console.
std::string boardtext(const position& p) {
    // Indexed by the codes set below: 0 is an empty square, 1 and 2 are men, 9 and 10 kings; the
    // blanks fill the unused codes between.
    static const char PIECES[] = "-wb      WB";
    std::string text = "\n\n";
    // Row 7 is printed first, so row 0 ends up at the bottom.
    for (int row = 7; row >= 0; --row) {
        text += '\n';
        char line[16];
        int codes[4];
        for (int k = 0; k < 4; ++k) {
            const uint32_t bit = 1u << (4 * row + k);
            int code = 0;
            if (p.whitemen & bit) code = 1;
            if (p.blackmen & bit) code = 2;
            if (p.whitekings & bit) code = 9;
            if (p.blackkings & bit) code = 10;
            codes[k] = code;
        }
        // Odd rows have their squares on columns 1, 3, 5, 7.
        std::snprintf(line, sizeof line, (row & 1) ? " %c %c %c %c" : "%c %c %c %c ", PIECES[codes[0]],
                      PIECES[codes[1]], PIECES[codes[2]], PIECES[codes[3]]);
        text += line;
    }
    return text;
}

}  // namespace

void setloginstancesuffix(const std::string& suffix) {
    instancesuffix = suffix;
    forgetlogpath();
}

const std::string& logpath() {
    if (!pathbuilt) {
        const std::string folder = platform::documentsfolder();
        // Without a folder pathbuilt stays false and the next call tries again. A path that is too
        // long is remembered as empty, which keeps the log off until the path is forgotten.
        if (!folder.empty()) {
            std::string candidate = platform::joinpath(folder, "Quellwright/Vorn/vornlog" + instancesuffix + ".txt");
            path = candidate.size() <= MAXLOGPATH ? candidate : std::string();
            pathbuilt = true;
        }
    }
    return path;
}

void forgetlogpath() {
    path.clear();
    pathbuilt = false;
}

std::FILE* openlog(bool truncate) {
    const std::string& name = logpath();
    if (name.empty()) return nullptr;
    // Append mode creates a missing file itself, so the "w" below serves truncation or a failed
    // append.
    std::FILE* log = truncate ? nullptr : std::fopen(name.c_str(), "a");
    if (!log) log = std::fopen(name.c_str(), "w");
    return log;
}

void closelog(std::FILE* log) {
    if (log) std::fclose(log);
}

int logwrite(std::FILE* log, const char* text) {
    if (!log) return 0;
    std::fputc('\n', log);
    std::fputs(text, log);
    std::fflush(log);
    return 1;
}

void printboard(const position& p, std::FILE* log) {
    if (!log) return;
    std::fputs(boardtext(p).c_str(), log);
    std::fflush(log);
}

void printboardconsole(const position& p) {
    consolewrite(boardtext(p).c_str());
    consolewrite(p.color == BLACK ? "\nblack to move" : "\nwhite to move");
}

}  // namespace vorn
