// The endgame databases through the DLL under Windows: files written here
// are found in the folder of the dbpath setting, "about" reports them and
// their cache ("get dbmbytes" the setting), the lookup answers through "staticevaluation", and "exit"
// releases them.
//
//   winhost_databases DLL
#include <cstdio>
#include <filesystem>
#include <string>

#include "board/captures.h"
#include "interface/hostboard.h"
#include "tests/dbtestset.h"
#include "tests/winhost/host.h"

namespace {

using namespace winhost;

void databases(const engine& e, const std::string& folder) {
    group("databases written by the test, named by the dbpath setting");
    vorn::testing::writetestset(folder);
    command(e, "set dbpath " + folder);
    const answer ready = command(e, "initvorn");
    check(ready.result == 1 && ready.reply == "vorn is initialized", "initvorn: " + ready.reply);
    check(command(e, "get dbmbytes").reply == "1536", "get dbmbytes: the setting, whatever the cache in use");

    // The about text tells everything once getmove has run.
    int board[8][8];
    startboard(board, -1);
    char status[VORN_STATUSTEXTSIZE] = "";
    int playnow = 0;
    e.getmove(board, VORN_BLACK, 0.05, status, &playnow, 1);
    const std::string about = command(e, "about").reply;
    const std::string details = "\n\nUsing 4-piece databases\nDatabase Details:\n" + folder + "\\db2.idx\n" + folder +
                                "\\db3.idx\n" + folder + "\\db4.idx\n";
    check(contains(about, details), "about names the three index files: " + oneline(about));
    check(contains(about, "\n\nUsing 1 MB for database cache\n"), "about: 1 MB of cache");

    // Values of the two-king slices, in both colours.
    const vorn::testing::testslice s = vorn::testing::testsetslices()[2][0];
    int right = 0, tried = 0;
    for (uint32_t i = 0; i < vorn::slicesize(s.key); i += 4099) {
        vorn::position p{};
        if (!vorn::positionfromindex(s.key, i, p)) continue;
        // With a capture to make nothing is stored, whatever the file holds.
        const std::string line = vorn::hascapture(p) ? std::string("\nDatabase:\t0 (a capture to make: not stored)")
                                                     : "\nDatabase:\t" + std::to_string(s.digit(i) + 1);
        right += contains(command(e, "staticevaluation " + vorn::positiontext(p)).reply, line) ? 1 : 0;
        right += contains(command(e, "staticevaluation " + vorn::positiontext(vorn::mirrored(p))).reply, line) ? 1 : 0;
        tried += 2;
    }
    check(tried > 50 && right == tried, std::to_string(right) + " of " + std::to_string(tried) +
                                            " lookups give the value written");

    const answer bye = command(e, "exit");
    check(bye.result == 1 && bye.reply == "exit!", "exit: " + bye.reply);
    check(contains(command(e, "about").reply, "\n\nUsing 0 MB for database cache\n"), "after exit no cache");
    command(e, "initvorn");
    check(contains(command(e, "about").reply, "\n\nUsing 1 MB for database cache\n"),
          "initialised again, the cache of 2000 blocks is back");
    command(e, "exit");
    // The setting goes back to its default for the programs after this one.
    command(e, "set dbpath");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_databases DLL\n");
        return 2;
    }
    const engine e(argv[1]);
    command(e, "set hashsize 16");
    const std::string folder = freshfolder("vorn-databases");
    databases(e, folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return finish("winhost_databases");
}
