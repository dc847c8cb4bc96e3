// The engine of vorn selfplay and vorn label: the hand-tuned evaluation or
// the learned one of a weights file, the databases of a folder, and a
// transposition table.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace vorn::cli
