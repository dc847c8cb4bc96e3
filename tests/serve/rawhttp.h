// Requests written byte for byte on a socket of the test's own: for headers
// that a client library would mend (no Host, two of them) and for a client
// that goes away in the middle of an answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace vorn::serve::testing {

// A connection to the server on the loopback address; closed with it.
class rawconnection {
public:
    explicit rawconnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) close();
    }
    ~rawconnection() { close(); }
    rawconnection(const rawconnection&) = delete;
    rawconnection& operator=(const rawconnection&) = delete;

    bool open() const { return fd_ >= 0; }

    bool send(const std::string& text) {
        size_t sent = 0;
        while (fd_ >= 0 && sent < text.size()) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return fd_ >= 0;
    }

    // Reads what arrives until `until` has been received (any text when
    // empty: until the server closes), or the time is up. All that came.
    std::string receive(const std::string& until, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
            if (!until.empty() && received_.find(until) != std::string::npos) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received_.append(buffer, static_cast<size_t>(n));
        }
        return received_;
    }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::string received_;
};

// The status code of an answer's first line; 0 when there is none.
inline int answerstatus(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.c_str() + 9);
}

// One request on a connection of its own, which the server closes after
// it; its answer as it came.
inline std::string rawexchange(int port, const std::string& request) {
    rawconnection c(port);
    if (!c.send(request)) return "";
    return c.receive("", std::chrono::seconds(20));
}

}  // namespace vorn::serve::testing
