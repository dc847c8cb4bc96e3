// Opening lists: one opening a line, its moves from the starting position.
#include "game/openings.h"

#include <fstream>
#include <sstream>

#include "board/fen.h"
#include "board/notation.h"

namespace vorn {

// Reads opening lists in three layers: the file reader opens the stream, the list reader walks its
// lines, and the line reader replays one line's moves from the starting position. Each layer puts
// its own part before the message from below, so an error names the file, the line, then the move
// and position. Reading stops at the first bad line, with the openings before it already added.
bool skippedline(const std::string& line) { return line.empty() || line[0] == '#'; }

bool readopening(const std::string& line, opening& o, std::string& error) {
    o.text = line;
    o.moves.clear();
    position p = startposition();
    std::istringstream words(line);
    for (std::string text; words >> text;) {
        move m{};
        if (!parsemove(p, text, m)) {
            error = "\"" + text + "\" is not a legal move in " + positiontext(p);
            return false;
        }
        o.moves.push_back(m);
        // The next word is parsed in the position this move leaves; without this step the second
        // word would be read as another first move.
        makemove(p, m);
    }
    return true;
}

bool readopeninglist(std::istream& in, std::vector<opening>& openings, std::string& error) {
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Skipped lines count too, so the number is the line's place in the file.
        ++number;
        if (skippedline(line)) continue;
        opening o;
        std::string why;
        if (!readopening(line, o, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (!o.moves.empty()) openings.push_back(o);
    }
    if (openings.empty()) {
        error = "holds no openings";
        return false;
    }
    return true;
}

bool readopeningfile(const std::string& file, std::vector<opening>& openings, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::string why;
    if (!readopeninglist(in, openings, why)) {
        error = file + " " + why;
        return false;
    }
    return true;
}

}  // namespace vorn
