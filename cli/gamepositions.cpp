/*
 * Judges single positions for the game-playing commands by capture tests, the evaluation and the
 * databases, and spreads seeds with the splitmix64 steps.
 */
#include "cli/gamepositions.h"

#include "board/captures.h"
#include "db/databases.h"
#include "db/lookup.h"
#include "eval/evaluation.h"

namespace vorn::cli {

uint64_t mixseed(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

bool quiet(const position& p) {
    // Captures are looked for with either side to move, so the copy gets the other colour.
    position other = p;
    other.color ^= 3;
    return !hascapture(p) && !hascapture(other);
}

int16_t handvalue(const position& p) { return static_cast<int16_t>(evaluationwith(0, p, countpieces(p), 0, 1, 0)); }

int databaseresult(const position& p) {
    const piececount c = countpieces(p);
    if (c.bm + c.bk + c.wm + c.wk > database.maxpieces || hascapture(p)) return 2;
    // Turns the mover's result into black's: a win with white to move gives -1.
    const int mover = p.color == BLACK ? 1 : -1;
    switch (dblookup(p, 0, c)) {
        case DB_WIN:
            return mover;
        case DB_LOSS:
            return -mover;
        case DB_DRAW:
            return 0;
        default:
            return 2;
    }
}

}  // namespace vorn::cli
