// Record texts: a game played from a position text on the first line (the
// starting position without one), each following byte choosing one of the
// legal moves. Every move's record text must read back as that move, and
// the game written as a PDN record must read back move for move, sound.
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "fuzz/kit/fuzzkit.h"
#include "fuzz/kit/records.h"
#include "game/pdn.h"

namespace {

using namespace vorn;

constexpr size_t MAXPLIES = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = vorn::fuzz::inputtext(data, size);
    std::string first, choices;
    pdngame game;
    if (vorn::fuzz::splitfirstline(input, first, choices)) {
        std::string error;
        if (!parsepositiontext(first, game.first, error)) return -1;
        game.fromfen = true;
    } else {
        choices = input;
    }
    if (choices.size() > MAXPLIES) return -1;

    position p = game.first;
    std::vector<move> played;
    for (const char c : choices) {
        movelist list;
        const int count = legalmoves(p, list);
        if (count == 0) break;
        const move& m = list.moves[static_cast<unsigned char>(c) % count];
        game.moves.push_back(vorn::fuzz::checkedrecordtext(p, m));
        played.push_back(m);
        makemove(p, m);
    }
    movelist list;
    const bool stuck = legalmoves(p, list) == 0;
    // A side that cannot move has lost; "1-0" is a win for Black, who moves first.
    game.result = stuck ? (p.color == BLACK ? "0-1" : "1-0") : "1/2-1/2";

    const std::string record = pdntext(game, "2026.12.22");
    const std::vector<pdnrecord> back = readpdn(record);
    FUZZCHECK(back.size() == 1, "a record of one game reads as %zu games:\n%s", back.size(), record.c_str());
    const pdnrecord& g = back[0];
    FUZZCHECK(g.sound, "the record does not read back as a sound game (%s%s):\n%s", g.illegal.c_str(),
              g.fenerror.c_str(), record.c_str());
    FUZZCHECK(g.first == game.first, "the record starts elsewhere:\n%s", record.c_str());
    FUZZCHECK(g.moves.size() == played.size(), "the record reads back as %zu of %zu moves:\n%s", g.moves.size(),
              played.size(), record.c_str());
    for (size_t i = 0; i < played.size(); ++i) {
        FUZZCHECK(g.moves[i] == played[i], "move %zu reads back as another:\n%s", i + 1, record.c_str());
    }
    FUZZCHECK(g.endresult == game.result && g.tagresult == game.result, "the result reads back as %s / %s",
              g.endresult.c_str(), g.tagresult.c_str());
    return 0;
}
