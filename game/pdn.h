// PDN game records: the writer and the reader.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"

namespace vorn {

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

}  // namespace vorn
