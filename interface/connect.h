// The engine's parts behind the initialisation's hooks (connectedhooks, in
// interface/init.h): what they tell about the data they look for.
#pragma once

namespace vorn {

// When the opening book or the endgame databases are not found, says once
// (from this call on), on standard error, where the engine looked. The vorn
// command turns it on; a host's library leaves the host's standard streams
// as they are (its log file names the places all the same).
void tellmissingdata(bool on);

}  // namespace vorn
