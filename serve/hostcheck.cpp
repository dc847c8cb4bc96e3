// The names a request may give in its Host header.
#include "serve/hostcheck.h"

#include <algorithm>
#include <string_view>

namespace vorn::serve {
namespace {

constexpr const char* LOOPBACKNAMES[] = {"localhost", "127.0.0.1", "[::1]"};

// The texts of --bind that mean every address of the machine.
constexpr const char* ANYADDRESS[] = {"", "0.0.0.0", "::", "[::]"};

bool isdigit(char c) { return c >= '0' && c <= '9'; }

bool ishexdigit(char c) { return isdigit(c) || (c >= 'a' && c <= 'f'); }

std::string lowercase(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Four numbers from 0 to 255 joined by dots: what a browser sends for an
// address written in digits (it reads 127.1 and 0x7f.1 as that too).
bool isipv4(std::string_view text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (i < text.size() && isdigit(text[i]) && digits < 4) {
            value = 10 * value + (text[i++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

// An IPv6 address in brackets, as a browser writes it: hex digits and
// colons (and an IPv4 tail). No name of the name system looks like this.
bool isbracketedipv6(std::string_view text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
    const std::string_view inside = text.substr(1, text.size() - 2);
    const auto colons = std::count(inside.begin(), inside.end(), ':');
    return colons >= 2 && std::all_of(inside.begin(), inside.end(),
                                      [](char c) { return ishexdigit(c) || c == ':' || c == '.'; });
}

bool known(const hostnames& names, const std::string& name) {
    if (std::find(names.names.begin(), names.names.end(), name) != names.names.end()) return true;
    return names.anyaddress && (isipv4(name) || isbracketedipv6(name));
}

}  // namespace

hostnames servernames(const std::string& bind, int port) {
    hostnames h;
    for (const char* n : LOOPBACKNAMES) h.names.emplace_back(n);
    std::string own = lowercase(bind);
    if (own.find(':') != std::string::npos && own.front() != '[') own = "[" + own + "]";
    for (const char* any : ANYADDRESS) h.anyaddress = h.anyaddress || bind == any;
    if (!h.anyaddress && std::find(h.names.begin(), h.names.end(), own) == h.names.end()) h.names.push_back(own);
    h.port = std::to_string(port);
    return h;
}

bool acceptedhost(const hostnames& names, const std::string& host) {
    // The name ends at the bracket of an IPv6 address, else at the first
    // colon: what follows must be the port, exactly.
    size_t end = 0;
    if (!host.empty() && host.front() == '[') {
        end = host.find(']');
        if (end == std::string::npos) return false;
        ++end;
    } else {
        end = std::min(host.find(':'), host.size());
    }
    const std::string_view rest = std::string_view(host).substr(end);
    if (!rest.empty() && rest != ":" + names.port) return false;
    return known(names, lowercase(std::string_view(host).substr(0, end)));
}

std::string hostnamestext(const hostnames& names) {
    std::string text;
    for (size_t i = 0; i < names.names.size(); ++i) {
        if (i > 0) text += i + 1 == names.names.size() && !names.anyaddress ? " or " : ", ";
        text += names.names[i];
    }
    if (names.anyaddress) text += " or an address of this machine in digits";
    return text + ", with the port " + names.port;
}

}  // namespace vorn::serve
