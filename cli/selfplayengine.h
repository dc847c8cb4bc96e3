// The engine of vorn selfplay and vorn label: the hand-tuned evaluation or
// the learned one of a weights file, the databases of a folder, and a
// transposition table.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/gameparts.h"
#include "game/openings.h"

namespace vorn::cli {

struct selfplayengine {
    std::string command;  // "vorn selfplay" or "vorn label", for the messages
    std::string weights;  // a learned evaluation's weights file, or none
    std::string dbpath;   // the databases' folder, or none
    size_t table = 0;     // the table's size as initsearch takes it
};

// Sets the engine up; false after a message when it cannot be.
bool startselfplayengine(const selfplayengine& e);

// Frees the table and the databases.
void stopselfplayengine();

// A part's run after the parse: its part and openings read, the engine set
// up for play (the part's games) and freed after it; the exit status, 2
// after a message for a bad part, 1 after one for what cannot be read or
// set up.
int runselfplaypart(const std::string& command, gamepartoptions& o, size_t table,
                    const std::function<int(const std::vector<opening>&)>& play);

}  // namespace vorn::cli
