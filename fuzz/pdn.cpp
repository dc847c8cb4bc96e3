// PDN files, as vorn pdn reads them: every game the reader returns replays
// legally from its first position and agrees with its verdict, and a sound
// game written back through the PDN writer reads back the same.
#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "fuzz/kit/fuzzkit.h"
#include "fuzz/kit/records.h"
#include "game/pdn.h"

namespace {

using namespace vorn;

bool islegal(const position& p, const move& m) {
    movelist list;
    const int count = legalmoves(p, list);
    for (int i = 0; i < count; ++i) {
        if (list.moves[i] == m) return true;
    }
    return false;
}

void checkgame(const pdnreadgame& g) {
    position p = g.first;
    if (g.fen.empty() || !g.fenerror.empty()) {
        FUZZCHECK(p == startposition(), "a game without a readable FEN starts elsewhere");
    }
    for (const move& m : g.moves) {
        FUZZCHECK(islegal(p, m), "the reader replayed a move that is not legal in %s", positiontext(p).c_str());
        makemove(p, m);
    }
    if (!g.sound) return;
    FUZZCHECK(g.fenerror.empty() && g.illegal.empty() && g.endresult == g.tagresult &&
                  (g.endresult == "1-0" || g.endresult == "0-1" || g.endresult == "1/2-1/2"),
              "a game with a bad FEN, an illegal move or a result that disagrees counts as sound");
    movelist list;
    if (legalmoves(p, list) == 0) {
        FUZZCHECK(g.endresult == (p.color == BLACK ? "0-1" : "1-0"), "a lost position with the result %s is sound",
                  g.endresult.c_str());
    }

    // Written back, it reads back the same.
    pdngame game;
    game.first = g.first;
    game.fromfen = !g.fen.empty();
    game.result = g.endresult;
    position q = g.first;
    for (const move& m : g.moves) {
        game.moves.push_back(vorn::fuzz::checkedrecordtext(q, m));
        makemove(q, m);
    }
    const std::string record = pdntext(game, "2026.12.22");
    const std::vector<pdnreadgame> back = readpdn(record);
    FUZZCHECK(back.size() == 1 && back[0].sound && back[0].moves.size() == g.moves.size() && back[0].first == g.first,
              "a sound game written back does not read back the same:\n%s", record.c_str());
    for (size_t i = 0; i < g.moves.size(); ++i) {
        FUZZCHECK(back[0].moves[i] == g.moves[i], "move %zu reads back as another:\n%s", i + 1, record.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vorn::fuzz::inputtext(data, size);
    const std::vector<pdnreadgame> games = readpdn(text);
    const size_t tags = static_cast<size_t>(std::count(text.begin(), text.end(), '['));
    FUZZCHECK(games.size() <= tags, "%zu games from %zu tags", games.size(), tags);
    for (const pdnreadgame& g : games) checkgame(g);
    return 0;
}
