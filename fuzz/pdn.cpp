// PDN files, as vorn pdn, vorn annotate and vorn serve read them: every
// line of every game the reader returns replays legally from the position
// it starts from, and every game it accepts (no error) writes back and reads
// again as the same game, alone and among the others.
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "fuzz/kit/fuzzkit.h"
#include "game/pdn.h"

namespace {

using namespace vorn;

// Membership in the generated list decides, so with no legal moves every move is refused.
bool islegal(const position& p, const move& m) {
    movelist list;
    const int count = legalmoves(p, list);
    for (int i = 0; i < count; ++i) {
        if (list.moves[i] == m) return true;
    }
    return false;
}

void checkline(const pdnline& line, position p) {
    for (const pdnmove& m : line.moves) {
        FUZZCHECK(islegal(p, m.m), "the reader kept a move that is not legal in %s", positiontext(p).c_str());
        for (const pdnline& v : m.variations) checkline(v, p);
        makemove(p, m.m);
    }
}

void checkgame(const pdnrecord& g) {
    if (g.fen.empty() || !g.fenerror.empty()) {
        FUZZCHECK(g.first == startposition(), "a game without a readable FEN starts elsewhere");
    }
    checkline(g.line, g.first);
    FUZZCHECK(g.moves.size() == g.line.moves.size(), "the main line holds %zu moves, the list %zu",
              g.line.moves.size(), g.moves.size());
    for (size_t i = 0; i < g.moves.size(); ++i) {
        FUZZCHECK(g.moves[i] == g.line.moves[i].m, "move %zu of the list is not the main line's", i + 1);
    }
    bool error = false;
    for (const pdnproblem& p : g.problems) error = error || p.error;
    FUZZCHECK(g.sound == !error, "a game with%s errors counts as %s", error ? "" : "out", g.sound ? "sound" : "bad");
    if (!g.sound) return;
    FUZZCHECK(g.fenerror.empty() && g.illegal.empty(), "a game with a bad FEN or an illegal move counts as sound");

    // Written back, it reads back the same.
    const std::string record = writepdn(g);
    const std::vector<pdnrecord> back = readpdn(record);
    FUZZCHECK(back.size() == 1, "a game written back reads as %zu games:\n%s", back.size(), record.c_str());
    FUZZCHECK(back[0].sound, "a sound game written back is bad (%s):\n%s",
              back[0].problems.empty() ? "" : back[0].problems[0].text.c_str(), record.c_str());
    FUZZCHECK(samegame(back[0], g), "a sound game written back reads back as another:\n%s", record.c_str());
    FUZZCHECK(writepdn(back[0]) == record, "the record written again differs:\n%s", record.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = vorn::fuzz::inputtext(data, size);
    const std::vector<pdnrecord> games = readpdn(text);
    std::string accepted;
    std::vector<const pdnrecord*> sound;
    for (const pdnrecord& g : games) {
        checkgame(g);
        if (!g.sound) continue;
        accepted += writepdn(g);
        sound.push_back(&g);
    }
    // Each game's text is where the reader says: the spans follow one
    // another, the tags first (vorn annotate copies an unreadable game
    // through by its span, its comment put where the moves begin).
    for (size_t i = 0; i < games.size(); ++i) {
        const pdnrecord& g = games[i];
        FUZZCHECK(g.textbegin <= g.movesbegin && g.movesbegin <= g.textend && g.textend <= text.size(),
                  "game %zu spans %zu, %zu, %zu of %zu bytes", i + 1, g.textbegin, g.movesbegin, g.textend, text.size());
        FUZZCHECK(i + 1 == games.size() || g.textend == games[i + 1].textbegin, "game %zu's text ends before the next's",
                  i + 1);
    }
    // The accepted games together read back one by one.
    const std::vector<pdnrecord> back = readpdn(accepted);
    FUZZCHECK(back.size() == sound.size(), "%zu accepted games written together read back as %zu:\n%s", sound.size(),
              back.size(), accepted.c_str());
    for (size_t i = 0; i < back.size(); ++i) {
        FUZZCHECK(samegame(back[i], *sound[i]), "accepted game %zu reads back as another:\n%s", i + 1,
                  accepted.c_str());
    }
    return games.empty() ? -1 : 0;
}
