// The names a request may give in its Host header: those of the address the
// server listens on, with the port it listens on. A page of another site
// that points a name of its own at this machine (DNS rebinding) sends that
// name, and is refused; so is any name that merely begins like one of ours
// (127.0.0.1.example.com).
#pragma once

#include <string>
#include <vector>

namespace vorn::serve {

struct hostnames {
    std::vector<std::string> names;  // lower case; an IPv6 address in brackets
    bool anyaddress = false;         // listening on every address: any address written as numbers is ours
    std::string port;                // the port listened on, in digits
};

// The names of a server that listens on bind (an address or a name; empty,
// 0.0.0.0 or :: for every address) and port: localhost, 127.0.0.1 and [::1]
// always, and bind itself when it is another.
hostnames servernames(const std::string& bind, int port);

// Whether a Host header names this server: one of its names exactly (case
// aside), then nothing or ":" and its port.
bool acceptedhost(const hostnames& names, const std::string& host);

// The names as a refusal lists them: "localhost, 127.0.0.1 or [::1], with
// the port 8123".
std::string hostnamestext(const hostnames& names);

}  // namespace vorn::serve
