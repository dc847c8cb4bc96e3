// The engine's parts behind the initialisation's hooks (connectedhooks, in
// interface/init.h): where they look for the data shipped with the engine,
// and what they tell when it is missing.
#pragma once

#include <string>
#include <vector>

namespace vorn {

// The files the engine reads its opening book from, in the order it tries
// them (the first that opens counts): engines/book.bin below the working
// directory, then beside the library or program, then book.bin in
// <prefix>/share/vorn when the engine is installed.
std::vector<std::string> bookpaths();

// When the opening book or the endgame databases are not found, says once
// (from this call on), on standard error, where the engine looked. The vorn
// command turns it on; a host's library leaves the host's standard streams
// as they are (its log file names the places all the same).
void tellmissingdata(bool on);

}  // namespace vorn
