// The vorn serve command as a user meets it: its help shows what each
// option takes and the defaults, the port and the address among them.
#include <gtest/gtest.h>

#include <string>

#include "tests/runprogram.h"

namespace vorn {
namespace {

TEST(ServeCommand, TheHelpShowsThePortAndTheAddressWithTheirDefaults) {
    const testing::programoutput r = testing::runvorn("serve --help", true);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* shown : {"--port PORT", "=8123", "--bind ADDRESS=127.0.0.1", "only requests to its names"}) {
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << " in:\n" << r.out;
    }
}

}  // namespace
}  // namespace vorn
