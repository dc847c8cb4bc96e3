// Move texts: a position text on the first line, a move text after it (the
// starting position when there is no first line). Every legal move of the
// position is written and read back as well.
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "board/notation.h"
#include "fuzz/kit/fuzzkit.h"

namespace {

using namespace vorn;

uint32_t taken(const position& p, const move& m) {
    return p.color == BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
}

// Two squares apart on one diagonal.
bool onejump(int from, int to) {
    const int rf = from / 4, rt = to / 4;
    const int cf = 2 * (from % 4) + (rf & 1), ct = 2 * (to % 4) + (rt & 1);
    return (rf - rt == 2 || rt - rf == 2) && (cf - ct == 2 || ct - cf == 2);
}

void checkwritten(const position& p, const movelist& list, int count, int i) {
    const move& m = list.moves[i];
    const std::string text = movestring(m, p);
    vorn::fuzz::guardedtext<MOVETEXTSIZE> padded;
    movetext(m, p, padded.data());
    FUZZCHECK(padded.terminated() && padded.guardintact(), "the move text of %s overruns its buffer", text.c_str());
    std::string unpadded;
    for (char c : padded.text()) {
        if (c != ' ') unpadded += c;
    }
    FUZZCHECK(unpadded == text, "move text \"%s\" and move string \"%s\" differ", padded.bytes, text.c_str());

    // Start and end name this move unless another legal move shares them
    // (a single jump they name in full wins over a longer capture).
    move back{};
    if (parsemove(p, text, back)) {
        FUZZCHECK(back == m || movestring(back, p) == text, "\"%s\" reads back as another move", text.c_str());
    } else {
        bool shared = false;
        for (int k = 0; k < count; ++k) {
            if (k != i && !(list.moves[k] == m) && movestring(list.moves[k], p) == text) shared = true;
        }
        FUZZCHECK(shared, "\"%s\" of a legal move does not read back", text.c_str());
    }

    std::vector<int> path;
    const bool capture = taken(p, m) != 0;
    FUZZCHECK(capturepath(p, m, path) == capture, "capture path of %s: found %d", text.c_str(), !capture);
    if (!capture) return;
    FUZZCHECK(path.size() == static_cast<size_t>(popcount(taken(p, m))) + 1, "the path of %s has %zu squares",
              text.c_str(), path.size());
    FUZZCHECK(squarenumber(path.front()) == std::stoi(text), "the path of %s starts elsewhere", text.c_str());
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        FUZZCHECK(onejump(path[k], path[k + 1]), "the path of %s has a step that is no jump", text.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = vorn::fuzz::inputtext(data, size);
    std::string first, movepart;
    position p = startposition();
    if (vorn::fuzz::splitfirstline(input, first, movepart)) {
        std::string error;
        if (!parsepositiontext(first, p, error)) return -1;
    } else {
        movepart = input;
    }

    movelist list;
    const int count = legalmoves(p, list);
    move m{};
    if (parsemove(p, movepart, m)) {
        bool legal = false;
        for (int i = 0; i < count; ++i) legal = legal || list.moves[i] == m;
        FUZZCHECK(legal, "\"%s\" reads as a move that is not legal", movepart.c_str());
    }
    for (int i = 0; i < count; ++i) checkwritten(p, list, count, i);
    return 0;
}
