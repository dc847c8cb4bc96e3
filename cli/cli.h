// The vorn command-line host: shared helpers of the subcommands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

namespace vorn::cli {

using arguments = std::vector<std::string>;

// Reads a position text or "start"; prints a message naming what is wrong
// and returns false for a malformed one.
bool readposition(const std::string& text, position& p);

int perftcommand(const arguments& args);
int movecommand(const arguments& args);
int playcommand(const arguments& args);
int matchcommand(const arguments& args);
int benchcommand(const arguments& args);
int pdncommand(const arguments& args);
int annotatecommand(const arguments& args);
int commandcommand(const arguments& args);
int aboutcommand(const arguments& args);
int analyzecommand(const arguments& args);
int evalcommand(const arguments& args);
int dbcommand(const arguments& args);
int servecommand(const arguments& args);
int dbgencommand(const arguments& args);
int bookcommand(const arguments& args);
int settingscommand(const arguments& args);
int selfplaycommand(const arguments& args);
int labelcommand(const arguments& args);
int traincommand(const arguments& args);

// Reads a whole decimal number within low..high; false for anything else.
bool readint(const std::string& text, int low, int high, int& value);

// Reads a number of search threads, 1 to the processors here (at most 64);
// prints a message and returns false for anything else.
bool readthreads(const std::string& text, int& threads);

// Reads a number of seconds; prints a message and returns false for a bad one.
bool readseconds(const std::string& text, double& seconds);

// One engine move through the host interface; p becomes the position after it.
int getmoveonce(position& p, double seconds, int info, char* status, int32_t* flag);

int movescommand(const arguments& args);

}  // namespace vorn::cli
