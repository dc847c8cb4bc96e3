// The little the engine needs from the operating system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::platform {

// A monotonic clock in milliseconds.
double milliseconds();

// The per-user settings store: named 32-bit numbers and texts that survive
// from one run of the host to the next. The caller names the values and
// their kinds; the store reads and writes them.
struct storedvalue {
    std::string name;
    bool istext = false;   // a text, otherwise a signed 32-bit number
    bool present = false;  // set by readsettings when the store holds a usable value
    int32_t number = 0;
    std::string text;
};

enum class storestate {
    failed,   // the store can be neither opened nor created
    existed,  // the store was there; the values it holds were read
    created,  // the store did not exist; it can be written now
    damaged,  // the store is there but unreadable as a whole; nothing was read
};

// Opens the store and reads the listed values into their records. A value
// that is present but of the wrong kind stays absent. One line per problem
// goes into notes.
storestate readsettings(std::vector<storedvalue>& values, std::vector<std::string>& notes);

// Writes the listed values, keeping every other value the store holds; the
// store is created when it does not exist. A crash part-way never leaves a
// half-written store behind. False, with the reason, when it cannot be written.
bool writesettings(const std::vector<storedvalue>& values, std::string& problem);

// Where the store lives, for messages.
std::string settingslocation();

// Instance numbers: several host processes may run the engine at the same
// time. Takes the lowest number of 0..count-1 that no running process holds
// under the given name, and holds it until the process ends, however it
// ends. Once a number is held, later calls return it again. -1 when no
// number could be taken.
int acquireinstance(const char* name, int count);

// Gives the number back before the process ends.
void releaseinstance();

}  // namespace vorn::platform

namespace vorn::platform {

// The user's documents folder without a trailing separator, or an empty text
// when there is none: $XDG_DOCUMENTS_DIR when set, else $HOME/Documents.
// The folder need not exist.
std::string documentsfolder();

}  // namespace vorn::platform
