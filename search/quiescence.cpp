// The tactical leaf search: shots and threats at quiet leaves near the bound,
// and the capture-only search that answers a shot.
#include "board/captures.h"
#include "board/directions.h"
#include "board/hashkeys.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "search/search.h"
#include "search/searchlists.h"
#include "search/searchstate.h"

namespace vorn {
namespace {

// Squares seen from a piece on s in the frame of one step: (a, b) is column
// x + a * h and row y + b * f, f being the mover's forward row direction.
struct frame {
    int x, y, h, f;
    int bit(int a, int b) const {
        const int cx = x + a * h;
        const int cy = y + b * f;
        if (cx < 0 || cx > 7 || cy < 0 || cy > 7) return -1;
        return 4 * cy + cx / 2;
    }
};

struct sides {
    uint32_t own, opponent, opponentmen, empty;
    bool in(uint32_t set, int bit) const { return bit >= 0 && ((set >> bit) & 1); }
    bool isempty(int bit) const { return in(empty, bit); }
    bool isown(int bit) const { return in(own, bit); }
    bool isopponent(int bit) const { return in(opponent, bit); }
    bool isopponentman(int bit) const { return in(opponentmen, bit); }
    // Off the board counts as blocked.
    bool blocked(int bit) const { return bit < 0 || !isempty(bit); }
};

// Start squares of man steps to the right and to the left.
struct stepcandidates {
    uint32_t right, left;
};

sides sidesof(const position& p) {
    const bool black = p.color == BLACK;
    return sides{black ? blackpieces(p) : whitepieces(p), black ? whitepieces(p) : blackpieces(p),
                 black ? p.whitemen : p.blackmen, emptysquares(p)};
}

frame frameof(int s, int h, int f) {
    const int y = s / 4;
    return frame{2 * (s % 4) + (y & 1), y, h, f};
}

// The step of a man from bit s to bit t, crowning when t is on the far row.
move manstep(int color, int s, int t) {
    const uint32_t from = 1u << s;
    const uint32_t to = 1u << t;
    if (color == BLACK) return (to & ROW7) ? move{from, to, 0, 0} : move{from | to, 0, 0, 0};
    return (to & ROW0) ? move{0, 0, from, to} : move{0, 0, from | to, 0};
}

move kingstep(int color, int s, int t) {
    const uint32_t both = (1u << s) | (1u << t);
    return color == BLACK ? move{0, both, 0, 0} : move{0, 0, 0, both};
}

// Start squares from which the side patterns are never proposed. In the
// mirrored order each colour's squares are the other's mirrored too, so that
// a position and its colour mirror are searched alike.
bool sidefarexcluded(int color, int h, int s) {
    if (moveorder.mirrored && color == BLACK && h == 1 && (s == 0 || s == 1)) return true;
    return color == WHITE && h == -1 && (s == 30 || s == 31);
}

bool sidenearexcluded(int color, int h, int s) {
    if (moveorder.mirrored && color == BLACK && h == 1 && s == 1) return true;
    if (color == BLACK) return h == 1 ? (s == 0 || s == 8) : (s == 7 || s == 15);
    return h == 1 ? (s == 16 || s == 24) : (s == 23 || s == 30 || s == 31);
}

bool isshot(const sides& q, const frame& fr, int color, int s) {
    auto at = [&](int a, int b) { return fr.bit(a, b); };
    const int h = fr.h;
    // Bent double: the capturer lands on s, the piece behind jumps it and
    // the man on (0, 2).
    if (q.isopponentman(at(2, 2)) && q.isopponentman(at(0, 2)) && q.isempty(at(-1, 1)) && q.isempty(at(1, 3)) &&
        q.isown(at(1, -1)) && q.blocked(at(2, -2))) {
        return true;
    }
    // Straight double: the recapture goes on along the diagonal over (-2, 2).
    if (q.isopponent(at(2, 2)) && q.isopponent(at(-2, 2)) && q.isempty(at(-1, 1)) && q.isempty(at(-3, 3)) &&
        q.isown(at(1, -1)) && q.blocked(at(2, -2)) && !(q.isopponent(at(0, 2)) && q.isempty(at(2, 0)))) {
        return true;
    }
    // Side doubles: the own piece on (4, 0) jumps (3, 1) and then one more.
    if (q.isopponentman(at(2, 2)) && q.isopponentman(at(3, 1)) && q.isown(at(4, 0))) {
        if (!sidefarexcluded(color, h, s) && q.isopponentman(at(3, 3)) && q.isempty(at(4, 4))) return true;
        if (!sidenearexcluded(color, h, s) && q.isopponentman(at(1, 3)) && q.isempty(at(0, 4))) return true;
    }
    return false;
}

bool isthreat(const sides& q, const frame& fr, int s) {
    auto at = [&](int a, int b) { return fr.bit(a, b); };
    if (!q.isopponentman(at(0, 2)) || !q.isempty(at(-1, 3))) return false;
    if (q.isopponent(at(0, 4)) || q.isopponent(at(-2, 4))) return false;  // recapture on the landing square
    if (q.isopponent(at(2, 2))) return false;                              // the stepped man is taken
    if (!q.blocked(at(2, 0))) return false;                                // the threatened man takes it
    // The threatened man cannot step away, or its escape square is covered.
    const int neighbour = fr.h == 1 ? s - 1 : s + 1;
    return q.blocked(at(-1, 1)) || (neighbour >= 0 && neighbour < 32 && q.isown(neighbour));
}

// The man steps onto an empty square, right steps first, that the given
// pattern test accepts, written into the list; returns their number. Every
// pattern needs one more square beyond the step's own: the men that have it,
// found for all men at once, are the only ones the test is asked about.
template <typename ACCEPT>
int mansteps(const position& p, movelist& list, const stepcandidates& candidates, ACCEPT accept) {
    const sides q = sidesof(p);
    const int f = p.color == BLACK ? 1 : -1;
    const uint32_t men = p.color == BLACK ? p.blackmen : p.whitemen;
    int n = 0;
    for (int h = 1; h >= -1; h -= 2) {
        for (uint32_t m = men & (h == 1 ? candidates.right : candidates.left); m; m &= m - 1) {
            const int s = bitindex(m);
            const frame fr = frameof(s, h, f);
            const int t = fr.bit(1, 1);
            if (!q.isempty(t)) continue;
            if (accept(fr, s) && n < MAXMOVES) list.moves[n++] = manstep(p.color, s, t);
        }
    }
    return n;
}

// The men of the side to move whose step to the right and to the left lands
// on an empty square with `ahead` on the next square in the same line
// (straight) or on the other square in front of the landing (across).
stepcandidates straightcandidates(const position& p, uint32_t ahead) {
    const uint32_t empty = emptysquares(p);
    if (p.color == BLACK) return {downleft(empty & downleft(ahead)), downright(empty & downright(ahead))};
    return {upleft(empty & upleft(ahead)), upright(empty & upright(ahead))};
}

stepcandidates acrosscandidates(const position& p, uint32_t ahead) {
    const uint32_t empty = emptysquares(p);
    if (p.color == BLACK) return {downleft(empty & downright(ahead)), downright(empty & downleft(ahead))};
    return {upleft(empty & upright(ahead)), upright(empty & upleft(ahead))};
}

}  // namespace

int shotmoves(const position& p, movelist& list) {
    const sides q = sidesof(p);
    // Every shot steps next to an enemy piece on the line of the step.
    const int n = mansteps(p, list, straightcandidates(p, q.opponent),
                           [&](const frame& fr, int s) { return isshot(q, fr, p.color, s); });
    mirrorordersides(list, n, p.color);
    return n;
}

int threatmoves(const position& p, movelist& list) {
    const sides q = sidesof(p);
    const int f = p.color == BLACK ? 1 : -1;
    const uint32_t kings = p.color == BLACK ? p.blackkings : p.whitekings;
    // Every threat steps in front of an enemy man, across the step's line.
    int n = mansteps(p, list, acrosscandidates(p, q.opponentmen),
                     [&](const frame& fr, int s) { return isthreat(q, fr, s); });
    // A king stepping backward to fork two men.
    for (int h = -1; h <= 1; h += 2) {
        for (uint32_t k = kings; k; k &= k - 1) {
            const int s = bitindex(k);
            const frame fr = frameof(s, h, -f);
            const int t = fr.bit(1, 1);
            if (!q.isempty(t)) continue;
            if (q.isopponentman(fr.bit(0, 2)) && q.isopponentman(fr.bit(2, 2)) && q.isempty(fr.bit(-1, 3)) &&
                q.isempty(fr.bit(3, 3)) && n < MAXMOVES) {
                list.moves[n++] = kingstep(p.color, s, t);
            }
        }
    }
    mirrorordersides(list, n, p.color);
    return n;
}

int quiescence(searchinfo* si, const position& p, int alpha, int beta) {
    si->nodes++;
    const int ply = si->ply;
    int score;
    if (nopieces(p, ply, score)) return score;

    const nodecontext node = savecontext(si);
    int best = -WINSCORE;
    movelist list;

    // Each move is entered in the game history like the node search's moves,
    // so the repetition test below a threat compares against this line.
    const int shots = shotmoves(p, list);
    for (int i = 0; i < shots; ++i) {
        const move& m = list.moves[i];
        enterchild(si, node, m, p.color);
        const int v = -capturesearch(si, aftermove(p, m), -beta, -alpha);
        leavechild(si, node);
        if (v > best) best = v;
        if (best > alpha) return best;
    }

    const int threats = threatmoves(p, list);
    uint32_t killer = 0;
    for (int i = 0; i < threats; ++i) {
        const move& m = list.moves[i];
        enterchild(si, node, m, p.color);
        int scratch = NOHASHMOVE;
        const int v = -searchnode(si, aftermove(p, m), 0, -alpha - 1, &killer, &scratch, 0, 0, 0);
        leavechild(si, node);
        if (v > best) best = v;
        if (best > alpha) return best;
    }
    return best;
}

int capturesearch(searchinfo* si, const position& p, int alpha, int beta) {
    si->nodes++;
    const int ply = si->ply;
    int score;
    if (nopieces(p, ply, score)) return score;
    if (!hascapture(p)) return evaluation(p, si->counts, alpha, 0, database.maxpieces);

    movelist list;
    const int n = searchcaptures(p, list, NOHASHMOVE);
    const nodecontext node = savecontext(si);
    int best = -WINSCORE;
    // Captures are searched in generation order; the first one above alpha
    // settles it.
    for (int i = 0; i < n; ++i) {
        const move& m = list.moves[i];
        enterchild(si, node, m, p.color, false);
        const int v = -capturesearch(si, aftermove(p, m), -beta, -alpha);
        leavechild(si, node);
        if (v > best) best = v;
        if (best > alpha) break;
    }
    return best;
}

}  // namespace vorn
