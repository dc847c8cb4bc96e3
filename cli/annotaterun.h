// vorn annotate's run: the games of the input, their positions and the
// engine's verdicts, shared by the searching and the writing of the output.
#pragma once

#include <string>
#include <vector>

#include "board/position.h"
#include "game/pdn.h"

namespace vorn::cli {

struct annotateoptions {
    std::string input;
    std::string output;  // empty: the input's name with -annotated before its extension
    double seconds = 1;
    int depth = 0;    // plies a position is searched to instead of the time (0: by the time)
    int threads = 0;  // 0: the stored setting
    int evaluation = -1;  // -1: the stored setting; 0 hand-tuned, 1 learned
};

// The engine's verdict on one position: its value for the side to move and
// its line from there.
struct verdict {
    bool known = false;
    int value = 0;
    std::vector<move> line;
};

// The games to annotate, their positions and the verdicts found so far.
struct annotaterun {
    annotateoptions options;
    std::string text;                        // the input as read
    std::vector<pdnrecord> games;            // the games that read without error
    std::vector<std::vector<position>> positions;  // per game: the first, then the one after every move
    std::vector<std::vector<verdict>> verdicts;    // per game and position
    std::vector<pdnrecord> unread;           // the games that cannot be read, copied through as they stand
    std::vector<bool> order;                 // the input's games in turn: true for the next of games, false for unread
    std::string statefile;
    std::string stateheader;
    int searched = 0;  // positions searched by this run
};

// The games of the text that read without error, with their positions; the
// others are named on the standard error and kept aside to be copied
// through. Returns how many were kept aside.
int selectgames(annotaterun& run, const std::string& text);

// Writes the output: every game in the order of the input, the annotated
// ones with the engine's values, marks and lines and the summary of their
// mistakes, the others as they were with a comment saying why they were
// not annotated. The file is written under a temporary name and renamed
// when complete. False after a message.
bool writeoutput(const annotaterun& run);

}  // namespace vorn::cli
