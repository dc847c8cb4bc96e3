// The engine's text commands: the host sends one command line and gets one
// reply text and a result code.
#pragma once

#include <cstddef>

#include "board/position.h"

namespace vorn {

// The host's reply buffer holds this many bytes, the terminator included.
constexpr size_t REPLYSIZE = 1024;

// Words of a command longer than this are refused.
constexpr size_t COMMANDWORDMAX = 255;

// Pieces a side can have; positions with more are refused.
constexpr int MAXPIECESASIDE = 12;

// Carries out the command and writes its reply (at most REPLYSIZE bytes).
// The first call of all loads the settings. Returns 1 when the command was
// recognised and done, 0 otherwise; a command that is not recognised leaves
// the reply untouched.
int enginecommandtext(const char* command, char* reply);

// A position no game can reach as far as the engine's tables go: a square in
// more than one piece set, or more pieces of one colour than a game has.
// Writes the message into text (at most size bytes).
bool impossiblematerial(const position& p, char* text, size_t size);

// The replies of "staticevaluation" and "perft" for a position already
// read; the command-line host uses them as the command table does. Return
// the command's result.
int staticevaluationreply(const position& p, char* reply, size_t size);
int perftreply(const position& p, int depth, char* reply, size_t size);

}  // namespace vorn
