// The vorn command-line host: shared helpers of the subcommands.
#pragma once

#include <cstdint>
#include <istream>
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
int dbcommand(const arguments& args);
int servecommand(const arguments& args);
int dbgencommand(const arguments& args);
int bookcommand(const arguments& args);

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

// The game as a PDN record: tags, a blank line, the moves with their numbers
// in lines of at most 79 characters, the result, a blank line. date is the
// Date tag's value.
std::string pdntext(const pdngame& game, const std::string& date);

// Appends the game as a PDN record, dated today; false when the file cannot
// be written.
bool appendpdn(const std::string& file, const pdngame& game);

// One game of a PDN text as the reader replays it.
struct pdnreadgame {
    std::string tagresult;        // the Result tag's value
    std::string fen;              // the FEN tag's value, empty without one
    std::string fenerror;         // why the FEN tag cannot be read, empty when it can (or there is none)
    position first = startposition();  // the position the moves start from
    std::vector<move> moves;      // the moves replayed, up to the first that is not legal
    std::string illegal;          // that move's text, empty when every move is legal
    std::string endresult;        // the result after the moves ("1-0", "0-1", "1/2-1/2", "*"), empty when none
    bool sound = false;           // a readable FEN, legal moves, a result that agrees with the tag and with a
                                  // final position without moves
};

// Reads every game of a PDN text (tags in brackets, then the moves up to a
// result) and replays its moves. Text before the first tag ends the reading.
std::vector<pdnreadgame> readpdn(const std::string& text);

// An opening of a list: its line and its moves from the starting position.
struct opening {
    std::string text;
    std::vector<move> moves;
};

// Reads an opening list: one opening a line, its moves in standard notation
// separated by blanks; empty lines and lines starting with '#' are skipped.
// False, with a message naming the line and the move, for a move that is not
// legal, or when the list holds no opening.
bool readopeninglist(std::istream& in, std::vector<opening>& openings, std::string& error);

// Reads a whole decimal number within low..high; false for anything else.
bool readint(const std::string& text, int low, int high, int& value);

// Reads a number of search threads, 1 to the processors here (at most 64);
// prints a message and returns false for anything else.
bool readthreads(const std::string& text, int& threads);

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
