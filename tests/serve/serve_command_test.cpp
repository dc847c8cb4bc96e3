// The vorn serve command as a user meets it: its help shows what each
// option takes and the defaults, the port and the address among them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/runprogram.h"

namespace vorn {
namespace {

// The line of the help that names the option, or "".
std::string helpline(const std::string& help, const std::string& option) {
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(option) != std::string::npos) return line;
    }
    return "";
}

TEST(ServeCommand, TheHelpShowsThePortAndTheAddressWithTheirDefaults) {
    const testing::programoutput r = testing::runvorn("serve --help", true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(helpline(r.out, "--port ").find("8123"), std::string::npos) << r.out;
    EXPECT_NE(helpline(r.out, "--bind ").find("127.0.0.1"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vorn
