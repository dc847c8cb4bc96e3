// vorn serve's HTTP server: the page's files from memory and the JSON API,
// on one address of this machine.
#pragma once

#include <functional>
#include <string>

namespace vorn::serve {

struct serveroptions {
    std::string bind = "127.0.0.1";  // loopback unless asked otherwise
    int port = 8123;                 // 0: any free port
};

// Serves until stopserver is called (from any thread). onready receives the
// port once the server listens. False, with a message, when the address
// cannot be bound. The engine must have been handed to the session first
// (initsession).
bool runserver(const serveroptions& options, const std::function<void(int port)>& onready, std::string& error);

// Ends runserver: the engine stops what it searches, the server stops
// listening.
void stopserver();

}  // namespace vorn::serve
