// Opening lists, as vorn match reads them: each opening replays legally
// from the starting position, and written back in record texts it reads
// back move for move.
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "fuzz/kit/fuzzkit.h"
#include "fuzz/kit/records.h"
#include "game/openings.h"

namespace {

using namespace vorn;

// The list is returned even when ok is false, so callers test ok before they use it.
std::vector<opening> readlist(const std::string& text, bool& ok, std::string& error) {
    std::istringstream in(text);
    std::vector<opening> openings;
    ok = readopeninglist(in, openings, error);
    return openings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vorn::fuzz::inputtext(data, size);
    bool ok = false;
    std::string error;
    const std::vector<opening> openings = readlist(text, ok, error);
    if (!ok) {
        // rfind from position 0 matches only a message that begins with "line ", not one that has
        // it further in.
        FUZZCHECK(error.rfind("line ", 0) == 0 || error == "holds no openings", "the refusal \"%s\"", error.c_str());
        return 0;
    }
    FUZZCHECK(!openings.empty(), "an accepted list without openings");

    std::string written;
    for (const opening& o : openings) {
        FUZZCHECK(!o.moves.empty(), "an opening without moves: \"%s\"", o.text.c_str());
        // Each opening starts afresh. Inside the loop the text is made before makemove, because a
        // record text is read against the position the move is played from.
        position p = startposition();
        std::string line;
        for (const move& m : o.moves) {
            line += (line.empty() ? "" : " ") + vorn::fuzz::checkedrecordtext(p, m);
            makemove(p, m);
        }
        // One line per opening, in order, so that opening i of the second reading answers to
        // opening i of the first.
        written += line + "\n";
    }
    // This overwrites ok and error, whose first values have done their work by now.
    const std::vector<opening> back = readlist(written, ok, error);
    FUZZCHECK(ok && back.size() == openings.size(), "the list written back does not read back: %s\n%s", error.c_str(),
              written.c_str());
    for (size_t i = 0; i < back.size(); ++i) {
        // Equal lengths come first, since the loop below indexes both move lists by k.
        FUZZCHECK(back[i].moves.size() == openings[i].moves.size(), "opening %zu reads back otherwise", i + 1);
        for (size_t k = 0; k < back[i].moves.size(); ++k) {
            FUZZCHECK(back[i].moves[k] == openings[i].moves[k], "opening %zu move %zu reads back otherwise", i + 1,
                      k + 1);
        }
    }
    return 0;
}
