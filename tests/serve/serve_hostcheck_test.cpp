// The Host header that vorn serve answers to: exactly the names of the
// address it listens on, with its port, and nothing that merely begins like
// one of them; first the names alone for several addresses, then the server
// itself on the loopback address.
#include <gtest/gtest.h>

#include <string>

#include "serve/hostcheck.h"
#include "tests/serve/rawhttp.h"
#include "tests/serve/runningserver.h"

namespace vorn::serve {
namespace {

struct hostcase {
    const char* bind;
    const char* host;
    bool accepted;
};

// The server listens on port 8123 of bind.
constexpr hostcase HOSTCASES[] = {
    // The loopback address: its names, with its port or none.
    {"127.0.0.1", "127.0.0.1", true},
    {"127.0.0.1", "127.0.0.1:8123", true},
    {"127.0.0.1", "localhost", true},
    {"127.0.0.1", "localhost:8123", true},
    {"127.0.0.1", "LocalHost:8123", true},
    {"127.0.0.1", "[::1]", true},
    {"127.0.0.1", "[::1]:8123", true},
    // Names of other sites that begin like ours, and other ports.
    {"127.0.0.1", "127.0.0.1.evil.com", false},
    {"127.0.0.1", "127.evil.com", false},
    {"127.0.0.1", "127.0.0.1.nip.io", false},
    {"127.0.0.1", "127.0.0.1@evil.com", false},
    {"127.0.0.1", "127.0.0.1:8123@evil.com", false},
    {"127.0.0.1", "127.0.0.1:8123.evil.com", false},
    {"127.0.0.1", "localhost.evil.com:8123", false},
    {"127.0.0.1", "localhost.", false},
    {"127.0.0.1", "127.0.0.1:8124", false},
    {"127.0.0.1", "127.0.0.1:80", false},
    {"127.0.0.1", "127.0.0.1:", false},
    {"127.0.0.1", "127.0.0.1:08123", false},
    {"127.0.0.1", "127.0.0.1:8123:8123", false},
    {"127.0.0.1", "127.0.0.2:8123", false},
    {"127.0.0.1", "[::1", false},
    {"127.0.0.1", "[::1]8123", false},
    {"127.0.0.1", "::1", false},
    {"127.0.0.1", "vorn.example:8123", false},
    {"127.0.0.1", "192.168.1.5:8123", false},
    {"127.0.0.1", "", false},
    {"127.0.0.1", ":8123", false},
    // Another address: its own name too, an IPv6 one in brackets.
    {"192.168.1.5", "192.168.1.5:8123", true},
    {"192.168.1.5", "localhost:8123", true},
    {"192.168.1.5", "192.168.1.6:8123", false},
    {"192.168.1.5", "192.168.1.5.evil.com:8123", false},
    {"fe80::1", "[fe80::1]:8123", true},
    {"fe80::1", "[FE80::1]", true},
    {"fe80::1", "fe80::1", false},
    {"fe80::1", "[fe80::2]:8123", false},
    {"vorn.lan", "Vorn.Lan:8123", true},
    {"vorn.lan", "vorn.lan.evil.com:8123", false},
    // Every address: any address in digits is this machine's, a name is not.
    {"0.0.0.0", "10.1.2.3:8123", true},
    {"0.0.0.0", "0.0.0.0:8123", true},
    {"0.0.0.0", "[2001:db8::7]:8123", true},
    {"0.0.0.0", "10.1.2.3:8124", false},
    {"0.0.0.0", "10.1.2.256:8123", false},
    {"0.0.0.0", "10.1.2:8123", false},
    {"0.0.0.0", "10.1.2.3.4:8123", false},
    {"0.0.0.0", "10.1.2.3.nip.io:8123", false},
    {"0.0.0.0", "[evil.com]:8123", false},
    {"0.0.0.0", "evil.com:8123", false},
    {"::", "[::ffff:10.1.2.3]:8123", true},
    {"::", "localhost:8123", true},
    {"::", "evil.com:8123", false},
};

TEST(ServeHostCheck, OnlyTheNamesOfTheAddressListenedOnWithItsPort) {
    for (const hostcase& c : HOSTCASES) {
        SCOPED_TRACE(std::string("bind ") + c.bind + ", Host \"" + c.host + "\"");
        EXPECT_EQ(acceptedhost(servernames(c.bind, 8123), c.host), c.accepted);
    }
}

TEST(ServeHostCheck, ARefusalListsTheNamesAnswered) {
    EXPECT_EQ(hostnamestext(servernames("127.0.0.1", 8123)), "localhost, 127.0.0.1 or [::1], with the port 8123");
    EXPECT_EQ(hostnamestext(servernames("fe80::1", 80)), "localhost, 127.0.0.1, [::1] or [fe80::1], with the port 80");
    EXPECT_EQ(hostnamestext(servernames("0.0.0.0", 8123)),
              "localhost, 127.0.0.1, [::1] or an address of this machine in digits, with the port 8123");
}

class ServeHosts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::startserver(server); }
    static void TearDownTestSuite() { testing::stopserver(server); }

    // A request for the status with these header lines.
    static int statuswith(const std::string& headers) {
        return testing::answerstatus(testing::rawexchange(
            server.port, "GET /api/status HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n"));
    }

    static inline testing::runningserver server;
};

// The server on a free port of the loopback address: each Host header is
// answered (200) or refused (400) as the names say, and a request with no
// Host or with two is refused.
TEST_F(ServeHosts, TheServerAnswersOnlyToItsOwnNames) {
    ASSERT_NE(server.port, 0) << "the server did not start";
    const std::string port = std::to_string(server.port);
    const std::string other = std::to_string(server.port == 65535 ? 1 : server.port + 1);
    struct httpcase {
        std::string host;
        int status;
    };
    const httpcase cases[] = {
        {"127.0.0.1:" + port, 200},
        {"127.0.0.1", 200},
        {"localhost:" + port, 200},
        {"[::1]:" + port, 200},
        {"127.0.0.1.evil.com:" + port, 400},
        {"127.evil.com", 400},
        {"127.0.0.1.nip.io:" + port, 400},
        {"127.0.0.1@evil.com", 400},
        {"127.0.0.1:" + other, 400},
        {"vorn.example:" + port, 400},
    };
    for (const httpcase& c : cases) {
        SCOPED_TRACE("Host: " + c.host);
        EXPECT_EQ(statuswith("Host: " + c.host + "\r\n"), c.status);
    }
    EXPECT_EQ(statuswith(""), 400) << "no Host";
    EXPECT_EQ(statuswith("Host: 127.0.0.1\r\nHost: evil.com\r\n"), 400) << "two Hosts";

    // The page itself is refused the same way, and the refusal says why.
    const std::string page = testing::rawexchange(
        server.port, "GET / HTTP/1.1\r\nHost: 127.0.0.1.evil.com\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(testing::answerstatus(page), 400);
    EXPECT_NE(page.find("answers only to localhost, 127.0.0.1 or [::1], with the port " + port +
                        ", not \\\"127.0.0.1.evil.com\\\""),
              std::string::npos)
        << page;
}

}  // namespace
}  // namespace vorn::serve
