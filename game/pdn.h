// PDN game records as players keep them: the record of a game with its tags,
// its moves and what the record says about them (marks, NAGs, comments, side
// lines), the one reader of PDN texts and the one writer.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

// A tag pair: [Name "value"], the value without its escapes.
struct pdntag {
    std::string name;
    std::string value;
};

struct pdnmove;

// A line of play: a game's main line or a side line. Its comments are the
// ones before its first move.
struct pdnline {
    std::vector<std::string> comments;
    std::vector<pdnmove> moves;
};

// One move of a line and what the record says about it.
struct pdnmove {
    move m{};
    std::string mark;                   // "!", "?", "!!", "??", "!?", "?!" or empty
    std::vector<int> nags;              // the $n that follow it, in order
    std::vector<std::string> comments;  // the comments that follow it: words separated by single spaces
    std::vector<pdnline> variations;    // side lines played instead of it, from the position before it
};

// What is wrong with a game (an error: the game is bad), doubtful about it
// (a warning), or read other than as written (a note: a step written with
// 'x', say).
struct pdnproblem {
    bool error = true;
    int line = 0;      // the line of the text it was found on
    std::string text;  // "12... 18x11: no piece on 18"
    bool note = false;  // not an error: what the reader made of an odd but clear text
};

// One game of a PDN text, as read and as written.
struct pdnrecord {
    int number = 0;                    // its place in the text, 1 for the first game
    int firstline = 0;                 // the line of the text it begins on
    std::vector<pdntag> tags;          // in the order of the text
    std::string tagresult;             // the Result tag's value
    std::string fen;                   // the FEN tag's value, empty without one
    std::string fenerror;              // why the FEN tag cannot be read, empty when it can (or there is none)
    position first = startposition();  // the position the moves start from
    pdnline line;                      // the main line
    std::vector<move> moves;           // the main line's moves, the same as line.moves[i].m
    std::string illegal;               // the main line's first move that is not legal, as written; empty when none
    std::string endresult;             // the result that ends the moves, as written; empty when none
    std::vector<pdnproblem> problems;
    bool sound = false;                // no error: the game reads and replays as written
    // Where the game stands in the text read: its first byte, the first byte
    // of its movetext (past the tags) and the first byte past it (the next
    // game's first, or the text's end).
    size_t textbegin = 0;
    size_t movesbegin = 0;
    size_t textend = 0;
};

// Reads every game of a PDN text: tag pairs (with \" and \\ escapes), then
// the movetext up to a result or the next game's tags. A game needs no tags;
// GameType 21 (English checkers) or none is read, any other type refused; a
// FEN tag sets the first position, with or without SetUp. The movetext has
// move numbers (1. and 1...), moves with - or x (a capture by its two ends or
// by every landing square), marks, NAGs, comments in braces and to the end of
// the line after ';', escape lines that begin with '%', and side lines in
// parentheses, nested, each checked from the position it starts from. A
// step written with 'x' or a capture written with '-' is read as the move
// its squares name, with one note a game. A game's errors name the move by
// number and side, its text and why; the reading goes on with the next game.
std::vector<pdnrecord> readpdn(const std::string& text);

// The game as a PDN record: its tags (a FEN and a SetUp tag added when it
// starts elsewhere than the start position and has no FEN tag), a blank line,
// the movetext with its marks, NAGs, comments and side lines in lines of at
// most 79 characters, the result, a blank line. What readpdn reads back from
// it is the same game.
std::string writepdn(const pdnrecord& game);

// A comment as the reader keeps it: its words joined by single spaces.
std::string commentwords(const std::string& text);

// The outcome a result token stands for. 2-0, 0-2 and 1-1 are the draughts
// forms of 1-0, 0-1 and 1/2-1/2; 0-0 scores nothing for either side.
enum class pdnoutcome { blackwins, whitewins, draw, noscore, unfinished, notaresult };
pdnoutcome resultoutcome(const std::string& result);

// The game's result: the movetext's, else a Result tag that is a result,
// else "*".
std::string recordresult(const pdnrecord& game);

// The value of the first tag of that name, empty when there is none.
std::string tagvalue(const pdnrecord& game, const std::string& name);

// Sets the first tag of that name, or adds it at the end.
void settag(pdnrecord& game, const std::string& name, const std::string& value);

// "game 3 (Club final: Smith - Jones)": its number, its Event and its
// players, as far as the tags give them.
std::string gamename(const pdnrecord& game);

// "game 3 (Club final: Smith - Jones): 12... 18x11: no piece on 18 (line 44)";
// a warning or a note says so after the game's name.
std::string problemmessage(const pdnrecord& game, const pdnproblem& problem);

// Whether two records hold the same game: tags, first position, result and
// every move with its marks, NAGs, comments and side lines.
bool samegame(const pdnrecord& a, const pdnrecord& b);

// The plies of the main line and of every side line.
int recordplies(const pdnline& line);

// One game as vorn play and vorn match write it: its players, result and
// moves in record notation.
struct pdngame {
    std::string event;
    std::string black = "Vorn";
    std::string white = "Vorn";
    std::string result;  // "1-0" (Black won), "0-1" or "1/2-1/2"
    position first = startposition();
    bool fromfen = false;  // a FEN tag gives the first position
    std::vector<std::string> moves;
};

// The game as a PDN record (written by writepdn) with the tags Event, Date,
// Black, White and Result, and FEN and SetUp for a game from a position.
// date is the Date tag's value.
std::string pdntext(const pdngame& game, const std::string& date);

// Appends the game as a PDN record, dated today; false when the file cannot
// be written.
bool appendpdn(const std::string& file, const pdngame& game);

}  // namespace vorn
