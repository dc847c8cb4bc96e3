// Position texts, through the readers: the strict one of the command line,
// the host kit's that also takes "start", and the lenient one of the engine
// commands.
#include <cstring>
#include <string>

#include "fuzz/kit/fuzzkit.h"
#include "game/positionreader.h"
#include "interface/hostboard.h"

namespace {

using namespace vorn;

// Cells 0,0 and 1,1 are playing squares, 0,1 is not.
bool isplayingcell(int x, int y) { return (x + y) % 2 == 0; }

// The size is taken from the type: an array parameter is really a pointer, and sizeof a would
// measure just that.
bool sameboard(const hostboard a, const hostboard b) { return std::memcmp(a, b, sizeof(hostboard)) == 0; }

void checklenient(const std::string& input) {
    // The reader gets a C string, so the text ends at the first zero byte; otherwise size() below
    // would count characters the reader never sees. Without a zero byte, find gives npos and the
    // whole input stays.
    const std::string text = input.substr(0, input.find('\0'));
    hostboard board;
    // Every cell starts as 0x7f7f7f7f, so one that the reader leaves unwritten fails the cell
    // checks below.
    std::memset(board, 0x7f, sizeof board);
    int color = 0;
    texttoboard(text.c_str(), board, color);
    FUZZCHECK(color == BLACK || color == WHITE, "the lenient reader gave side %d", color);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            const int32_t c = board[x][y];
            if (!isplayingcell(x, y)) {
                FUZZCHECK(c == CELL_EMPTY, "cell %d,%d off the playing squares holds %d", x, y, c);
                continue;
            }
            FUZZCHECK(c == CELL_EMPTY || c == CELL_WHITEMAN || c == CELL_BLACKMAN || c == CELL_WHITEKING ||
                          c == CELL_BLACKKING,
                      "cell %d,%d holds code %d", x, y, c);
        }
    }
    // Only the first characters are read.
    if (text.size() > POSITIONTEXTMAX) {
        hostboard cut;
        int cutcolor = 0;
        // A text one character over the limit loses just its last one here, and must still give
        // the same cells and side.
        texttoboard(text.substr(0, POSITIONTEXTMAX).c_str(), cut, cutcolor);
        FUZZCHECK(sameboard(board, cut) && color == cutcolor, "characters past %d changed the board", POSITIONTEXTMAX);
    }
}

// The host kit's reader is the strict one, but for the word start.
void checkhostreader(const std::string& input, bool strictread, const position& strict) {
    position p{};
    std::string why;
    const bool read = readpositionorstart(input, p, why);
    // Handled before the comparison with the strict reader, whose verdict on this word does not
    // matter.
    if (input == STARTWORD) {
        FUZZCHECK(read && p == startposition() && p.color == BLACK, "start does not read as the start position");
        return;
    }
    // The verdicts must agree first; the positions are compared only when both readers accepted.
    FUZZCHECK(read == strictread, "the host kit's reader %s \"%s\"", read ? "takes" : "refuses", input.c_str());
    FUZZCHECK(read || !why.empty(), "the host kit's reader refused a text without a message");
    FUZZCHECK(!read || (p == strict && p.color == strict.color), "the host kit's reader reads another position");
}

void checkstrict(const std::string& input) {
    position p{};
    std::string error;
    const bool read = parsepositiontext(input, p, error);
    // Done before the early return, so that refused texts are compared too.
    checkhostreader(input, read, p);
    if (!read) {
        FUZZCHECK(!error.empty(), "a refused position text without a message");
        return;
    }
    std::string why;
    FUZZCHECK(plausibleposition(p, why), "the strict reader accepted an impossible position: %s", why.c_str());
    // The engine's own text reads back as the same position, through both readers.
    const std::string text = positiontext(p);
    // A longer text would lose its end in the lenient reader, which stops at this limit, and the
    // comparison below would fail.
    FUZZCHECK(text.size() <= POSITIONTEXTMAX, "a position text of %zu characters", text.size());
    position again{};
    FUZZCHECK(parsepositiontext(text, again, error) && again == p, "\"%s\" does not read back: %s", text.c_str(),
              error.c_str());
    hostboard board;
    int color = 0;
    texttoboard(text.c_str(), board, color);
    position lenient{};
    boardtoposition(board, lenient);
    // The host board carries no side to move, so it is set from the reader's separate result
    // before comparing.
    lenient.color = color;
    FUZZCHECK(lenient == p, "the lenient reader reads \"%s\" otherwise", text.c_str());
    // And the host board holds it.
    hostboard drawn;
    // All 64 cells are compared, so those off the playing squares need a known value as well.
    std::memset(drawn, 0, sizeof drawn);
    positiontoboard(p, drawn);
    FUZZCHECK(sameboard(drawn, board), "the host board of \"%s\" differs from the lenient reader's", text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = vorn::fuzz::inputtext(data, size);
    checklenient(input);
    checkstrict(input);
    return 0;
}
