// The lock of the engine's one search.
#include "interface/searchguard.h"

namespace vorn {
namespace {

// Constant-initialised, and its destructor does nothing on the platforms we
// build for: a search still running on a detached thread while the process
// ends finds it in place.
constinit std::mutex searchlock;

}  // namespace

std::mutex& enginesearchlock() { return searchlock; }

}  // namespace vorn
