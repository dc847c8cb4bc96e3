// Conversion between the host board, the position texts and the position.
#include "interface/hostboard.h"

#include <cstring>
#include <vector>

namespace vorn {

// Clears the four sets first, then gives each playing cell at most one bit, so the sets never
// overlap. Bit 5, for example, is read from board[3][1]: y = 5 / 4 = 1, x = 2 * 1 + 1 = 3.
void boardtoposition(const hostboard board, position& p) {
    p.blackmen = p.blackkings = p.whitemen = p.whitekings = 0;
    for (int j = 0; j < 32; ++j) {
        const uint32_t bit = 1u << j;
        switch (board[cellx(j)][celly(j)]) {
            case CELL_BLACKMAN: p.blackmen |= bit; break;
            case CELL_BLACKKING: p.blackkings |= bit; break;
            case CELL_WHITEMAN: p.whitemen |= bit; break;
            case CELL_WHITEKING: p.whitekings |= bit; break;
            // An unknown code counts as an empty square, and the position keeps no trace of it.
            default: break;
        }
    }
}

namespace {

// Expects a mask with a single bit set. The sets are tried in a fixed order, so a bit present in
// two of them takes the first match.
int32_t cellcode(const position& p, uint32_t bit) {
    if (p.blackmen & bit) return CELL_BLACKMAN;
    if (p.blackkings & bit) return CELL_BLACKKING;
    if (p.whitemen & bit) return CELL_WHITEMAN;
    if (p.whitekings & bit) return CELL_WHITEKING;
    return CELL_EMPTY;
}

}  // namespace

void positiontoboard(const position& p, hostboard board) {
    for (int j = 0; j < 32; ++j) board[cellx(j)][celly(j)] = cellcode(p, 1u << j);
}

void changestoboard(const position& before, const position& after, hostboard board) {
    // A man going from bit 9 to bit 13 differs at both: board[2][2] becomes empty and board[3][3]
    // gets the man. When it is crowned on arrival, the second difference comes from the king set
    // instead.
    uint32_t changed = (before.blackmen ^ after.blackmen) | (before.blackkings ^ after.blackkings) |
                       (before.whitemen ^ after.whitemen) | (before.whitekings ^ after.whitekings);
    // Clearing the lowest set bit each round visits each differing square once; equal positions
    // write nothing.
    for (; changed; changed &= changed - 1) {
        const int j = bitindex(lowestbit(changed));
        board[cellx(j)][celly(j)] = cellcode(after, 1u << j);
    }
}

namespace {

// Splits on the separator; runs of separators count as one, so no item is empty.
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> items;
    std::string item;
    for (char c : s) {
        if (c == separator) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no separator behind it, so it is still pending here.
    if (!item.empty()) items.push_back(item);
    return items;
}

// Leading decimal digits, 0 when there are none; saturates instead of overflowing.
int leadingnumber(const std::string& s, size_t from) {
    int n = 0;
    for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Keeps n at 10009 or less, and once past 1000 it never drops below 1000, so an over-long
        // number cannot wrap round into 1..32.
        n = n > 1000 ? 1000 : n * 10 + (s[i] - '0');
    }
    return n;
}

void placelist(const std::string& field, hostboard board, int32_t mancode, int32_t kingcode) {
    if (field.size() < 2) return;  // only the colour letter: no pieces
    for (const std::string& item : split(field.substr(1), ',')) {
        // Reading item[0] relies on split never returning an empty item.
        const bool king = item[0] == 'K';
        const int square = leadingnumber(item, king ? 1 : 0);
        // Also drops a bare "K", whose number comes out as 0.
        if (square < 1 || square > 32) continue;
        const int j = squarebit(square);
        board[cellx(j)][celly(j)] = king ? kingcode : mancode;
    }
}

}  // namespace

void texttoboard(const char* text, hostboard board, int& color) {
    char buffer[POSITIONTEXTMAX + 1];
    std::strncpy(buffer, text ? text : "", POSITIONTEXTMAX);
    // strncpy adds no terminator when the text fills all POSITIONTEXTMAX characters.
    buffer[POSITIONTEXTMAX] = '\0';
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) board[x][y] = CELL_EMPTY;
    }
    const std::vector<std::string> fields = split(buffer, ':');
    // Only an exact "W" gives white; any other first field, or a null or empty text, gives black.
    color = (!fields.empty() && fields[0] == "W") ? WHITE : BLACK;
    if (fields.size() > 1) placelist(fields[1], board, CELL_WHITEMAN, CELL_WHITEKING);
    // Placed second, so a square named in both lists ends up black.
    if (fields.size() > 2) placelist(fields[2], board, CELL_BLACKMAN, CELL_BLACKKING);
}

}  // namespace vorn
