// The global state of the host interface.
#include "interface/state.h"

#include <utility>

#include "platform/platform.h"

namespace vorn {

namespace {

// Holds the one interface state inside a union, whose empty destructor leaves the member
// undestroyed; the functions below reset it and fill or empty its log queue through
// interfaceglobals.
union lastingstate {
    interfacestate state;
    lastingstate() : state() {}
    ~lastingstate() {}
};
lastingstate lasting;

}  // namespace

interfacestate& interfaceglobals = lasting.state;

void resetinterfacestate() {
    platform::releaseinstance();
    // Assigns into the same object, so references to the state stay valid.
    interfaceglobals = interfacestate{};
}

void pendinglog(std::string line) {
    if (interfaceglobals.pendinglog.size() < MAXPENDINGLOG) interfaceglobals.pendinglog.push_back(std::move(line));
}

std::vector<std::string> takependinglog() {
    std::vector<std::string> lines;
    lines.swap(interfaceglobals.pendinglog);
    return lines;
}

}  // namespace vorn
