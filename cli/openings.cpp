// Opening lists for vorn match.
#include <sstream>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "interface/hostboard.h"

namespace vorn::cli {

// Reads openings one per line, playing each move as it is parsed so that the next word is judged
// in the position reached. The first bad word ends the reading, with its line and position in the
// error.
bool readopeninglist(std::istream& in, std::vector<opening>& openings, std::string& error) {
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        opening o;
        o.text = line;
        position p = startposition();
        std::istringstream words(line);
        for (std::string text; words >> text;) {
            move m{};
            if (!parsemove(p, text, m)) {
                error = "line " + std::to_string(number) + ": \"" + text + "\" is not a legal move in " + positiontext(p);
                return false;
            }
            o.moves.push_back(m);
            makemove(p, m);
        }
        // A line of blanks alone passes the check above and is dropped here.
        if (!o.moves.empty()) openings.push_back(o);
    }
    if (openings.empty()) {
        error = "holds no openings";
        return false;
    }
    return true;
}

}  // namespace vorn::cli
