// The rules of game records that several targets check: every legal move
// has a record text that reads back as exactly that move.
#pragma once

#include <string>

#include "board/fen.h"
#include "board/notation.h"
#include "fuzz/kit/fuzzkit.h"
#include "game/record.h"

namespace vorn::fuzz {

// The record text of m, checked to read back as m.
inline std::string checkedrecordtext(const position& p, const move& m) {
    const std::string text = recordtext(p, m);
    move back{};
    FUZZCHECK(parsemove(p, text, back) && back == m, "the record text \"%s\" does not read back as its move in %s",
              text.c_str(), positiontext(p).c_str());
    return text;
}

}  // namespace vorn::fuzz
