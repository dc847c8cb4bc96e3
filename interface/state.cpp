// The global state of the host interface.
#include "interface/state.h"

#include <utility>

#include "platform/platform.h"

namespace vorn {

namespace {

// The union's empty destructor leaves its member's destructor uncalled, so the strings and vectors
// in the record stay usable after static destruction.
union lastingstate {
    interfacestate state;
    lastingstate() : state() {}
    ~lastingstate() {}
};
lastingstate lasting;

}  // namespace

interfacestate& enginestate = lasting.state;

void resetinterfacestate() {
    platform::releaseinstance();
    // Assigned in place, so the reference stays valid; log lines still queued are dropped.
    enginestate = interfacestate{};
}

void pendinglog(std::string line) {
    if (enginestate.pendinglog.size() < MAXPENDINGLOG) enginestate.pendinglog.push_back(std::move(line));
}

std::vector<std::string> takependinglog() {
    std::vector<std::string> lines;
    lines.swap(enginestate.pendinglog);
    return lines;
}

}  // namespace vorn
