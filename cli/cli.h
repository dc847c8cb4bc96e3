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
int commandcommand(const arguments& args);
int aboutcommand(const arguments& args);
int analyzecommand(const arguments& args);
int evalcommand(const arguments& args);

// The notation of a move for a game record, with every landing square when
// start and end alone would be ambiguous.
std::string recordtext(const position& p, const move& m);

// One game for a PDN file: its tags and moves in record notation.
struct pdngame {
    std::string event;
    std::string black = "Vorn";
    std::string white = "Vorn";
    std::string result;  // "1-0" (Black won), "0-1" or "1/2-1/2"
    position first = startposition();
    bool fromfen = false;  // a FEN tag gives the first position
    std::vector<std::string> moves;
};

// Appends the game as a PDN record; false when the file cannot be written.
bool appendpdn(const std::string& file, const pdngame& game);

// Reads a whole decimal number within low..high; false for anything else.
bool readint(const std::string& text, int low, int high, int& value);

// Reads a number of seconds; prints a message and returns false for a bad one.
bool readseconds(const std::string& text, double& seconds);

// The legal move of before that leads to after.
bool findplayed(const position& before, const position& after, move& played);

// One engine move through the host interface; p becomes the position after it.
int enginemove(position& p, double seconds, int info, char* status, int32_t* flag);

// "draw", "win", "loss" or "none" for a getmove result.
const char* claimtext(int result);
int movescommand(const arguments& args);

}  // namespace vorn::cli
