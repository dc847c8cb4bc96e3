// An engine library loaded from outside, as a checkers program loads it:
// the library and the functions of the host interface it exports.
#pragma once

#include <string>

#include "interface/vorn.h"
#include "platform/dynamiclibrary.h"

namespace vorn {

using getmovefunction = int(VORN_CALL*)(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                        int* playnow, int info);
using enginecommandfunction = int(VORN_CALL*)(const char* command, char reply[VORN_REPLYSIZE]);
using analyzefunction = int(VORN_CALL*)(const vorn_position* position, void* ignored, int mode, int maxdepth,
                                        double maxtime, int* staticevaluation);
using bookgenfunction = int(VORN_CALL*)(const unsigned int pieces[4], int color, int* nmoves,
                                        int values[VORN_BOOKGENMOVES], int mode, int depthlimit, double seconds);

// A loaded library; an export it lacks stays null.
struct enginelibrary {
    platform::libraryhandle handle = nullptr;
    getmovefunction getmove = nullptr;
    enginecommandfunction enginecommand = nullptr;
    analyzefunction analyze = nullptr;
    bookgenfunction bookgen = nullptr;
};

// Which exports a host cannot do without.
enum engineexport : unsigned {
    EXPORT_GETMOVE = 1,
    EXPORT_ENGINECOMMAND = 2,
    EXPORT_ANALYZE = 4,
    EXPORT_BOOKGEN = 8,
};

// Loads the library at path and finds its exports. False, with the reason,
// when it cannot be loaded or lacks one of the exports in needed (it is
// unloaded again then).
bool loadengine(const std::string& path, unsigned needed, enginelibrary& engine, std::string& error);

// Unloads the library; the record is empty again.
void unloadengine(enginelibrary& engine);

}  // namespace vorn
