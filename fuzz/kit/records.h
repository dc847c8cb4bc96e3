// The rules of game records that several targets check: every legal move
// has a record text that reads back as exactly that move.
#pragma once

#include <string>

#include "board/moves.h"
#include "board/notation.h"
#include "cli/cli.h"
#include "fuzz/kit/fuzzkit.h"
#include "interface/hostboard.h"

namespace vorn::fuzz {

// Known fault, being mended elsewhere: a king's single jump whose start and
// end squares are those of a longer loop capture has no text that reads back
// (both "10x17" and its landing squares name the loop too). Set this to true
// when that fix lands; until then such a move is let through.
constexpr bool SINGLEJUMPSREADBACK = true;

inline uint32_t takenpieces(const position& p, const move& m) {
    return p.color == BLACK ? (m.whitemen | m.whitekings) : (m.blackmen | m.blackkings);
}

// A single jump that shares its start and end with a longer capture.
inline bool singlejumpinsidealoop(const position& p, const move& m) {
    if (popcount(takenpieces(p, m)) != 1) return false;
    movelist list;
    const int count = legalmoves(p, list);
    const std::string text = movestring(m, p);
    for (int i = 0; i < count; ++i) {
        if (popcount(takenpieces(p, list.moves[i])) > 1 && movestring(list.moves[i], p) == text) return true;
    }
    return false;
}

// The record text of m, checked to read back as m. Sets `unreadable` (and
// returns the text all the same) for a move of the known fault above.
inline std::string checkedrecordtext(const position& p, const move& m, bool& unreadable) {
    const std::string text = cli::recordtext(p, m);
    move back{};
    unreadable = !(parsemove(p, text, back) && back == m);
    if (unreadable && !SINGLEJUMPSREADBACK && singlejumpinsidealoop(p, m)) return text;
    FUZZCHECK(!unreadable, "the record text \"%s\" does not read back as its move in %s", text.c_str(),
              positiontext(p).c_str());
    return text;
}

}  // namespace vorn::fuzz
