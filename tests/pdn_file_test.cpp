// Whether games can go to a PDN file, asked before they are played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/pdnfile.h"
#include "tests/runprogram.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(PdnFile, AFileToAppendToIsCheckedBeforehand) {
    const fs::path folder = fs::temp_directory_path() / ("vorn_pdnfile_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "games.pdn") << "1. 11-15 *\n";
    struct appendcase {
        fs::path path;
        bool writable;
        const char* error;  // a part of the message when it is not
    };
    const appendcase cases[] = {
        {folder / "games.pdn", true, ""},
        {folder / "new.pdn", true, ""},
        {folder / "missing" / "x.pdn", false, "the folder "},
        {folder, false, "it is a folder"},
    };
    for (const appendcase& c : cases) {
        std::string error;
        EXPECT_EQ(canappendto(c.path.string(), error), c.writable) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (!c.writable) {
            EXPECT_EQ(error.rfind("cannot write " + c.path.string() + ": ", 0), 0u) << error;
        }
    }
    // Asking leaves the files as they were: none made, none changed.
    EXPECT_FALSE(fs::exists(folder / "new.pdn"));
    std::ifstream in(folder / "games.pdn");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "1. 11-15 *\n");

    // vorn play says so before the game.
    const testing::programoutput r = testing::runvorn("play --time 0.01 --pdn " + (folder / "missing" / "x.pdn").string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write " + (folder / "missing" / "x.pdn").string()), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("  1 black"), std::string::npos) << r.out;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vorn
