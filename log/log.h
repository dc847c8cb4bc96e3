// The log file and the board printout.
#pragma once

#include <cstdio>
#include <string>

#include "board/position.h"

namespace vorn {

// The instance suffix of the log file name: "" for the first instance,
// "[n]" for the others. Takes effect for paths not built yet.
void setloginstancesuffix(const std::string& suffix);

// The log path: the documents folder, then /Quellwright/Vorn/vornlog, the
// instance suffix and .txt. Built on the first successful folder lookup and
// kept; empty when there is no documents folder or the path would be longer
// than 255 characters.
const std::string& logpath();

// Forgets the path so that the next open looks the folder up again.
void forgetlogpath();

// Opens the log: with truncate from scratch, otherwise for appending (and
// from scratch when that fails). Null when the folders are missing: nothing
// is logged then, and nothing else changes.
std::FILE* openlog(bool truncate);
void closelog(std::FILE* log);

// Writes "\n" and the text, then flushes. 1 after writing, 0 without a log.
int logwrite(std::FILE* log, const char* text);

// The board, row 7 on top: men w and b, kings W and B, empty squares -.
void printboard(const position& p, std::FILE* log);
// The same on the standard output, with the side to move.
void printboardconsole(const position& p);

}  // namespace vorn
