// The databases' answer in words, and the moves by it.
#include "db/verdict.h"

#include <algorithm>

#include "board/moves.h"
#include "board/notation.h"
#include "db/distance.h"
#include "db/distancelookup.h"
#include "db/lookup.h"
#include "db/resolve.h"

namespace vorn {
namespace {

// A move's value for the side that makes it, from its successor's.
int movervalue(int successor) {
    // The successor's value is for the opponent, who moves next, so win and loss change places;
    // draw and unknown read the same from both sides.
    switch (successor) {
        case DB_WIN: return DB_LOSS;
        case DB_LOSS: return DB_WIN;
        default: return successor;
    }
}

// Wins first, then draws, the unknown, and losses last.
int valuerank(int value) {
    switch (value) {
        case DB_WIN: return 0;
        case DB_DRAW: return 1;
        case DB_LOSS: return 3;
        default: return 2;
    }
}

// The conversion moves after m, for the side that makes it.
int conversionmovesafter(const position& p, const move& m, int movervalue) {
    if (movervalue == DB_WIN && dbhasdistances() && isconversionmove(m, p.color)) return 1;
    const int after = dbconversionmoves(aftermove(p, m), movervalue == DB_WIN ? DB_LOSS : DB_WIN);
    // The count is of the winner's moves: a winning mover adds the move just made, a losing one
    // adds nothing. With 3 after the move, that gives 4 for a win and 3 for a loss; 0 stays 0, as
    // not known.
    return after == 0 ? 0 : movervalue == DB_WIN ? after + 1 : after;
}

}  // namespace

const char* dbvalueword(int value) {
    switch (value) {
        case DB_WIN: return "win";
        case DB_LOSS: return "loss";
        case DB_DRAW: return "draw";
        default: return "unknown";
    }
}

int dbconversionmoves(const position& p, int value) {
    if (!dbhasdistances() || (value != DB_WIN && value != DB_LOSS)) return 0;
    const int d = dbresolveddistance(p, value);
    // A distance of 0 becomes 1 move, which leaves 0 free to mean that no distance is known.
    return d < 0 ? 0 : d + 1;
}

std::string dbdistancewords(int value, int moves) {
    if (moves <= 0) return "";
    const std::string count = std::to_string(moves) + (moves == 1 ? " move" : " moves");
    // Any value but a win gets the opponent's wording, so a draw has to come with moves 0.
    return value == DB_WIN ? ", converts in " + count : ", the opponent converts in " + count;
}

std::vector<dbmoveverdict> dbmovesbyvalue(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    std::vector<dbmoveverdict> rows;
    for (int i = 0; i < n; ++i) {
        const int value = movervalue(dbresolvedvalue(aftermove(p, list.moves[i])));
        rows.push_back(dbmoveverdict{list.moves[i], movestring(list.moves[i], p), value,
                                     conversionmovesafter(p, list.moves[i], value)});
    }
    // Stable, so moves that compare equal, such as all the draws, keep the order legalmoves gave
    // them.
    std::stable_sort(rows.begin(), rows.end(), [](const dbmoveverdict& a, const dbmoveverdict& b) {
        if (valuerank(a.value) != valuerank(b.value)) return valuerank(a.value) < valuerank(b.value);
        // Equal ranks mean equal values here, so testing a alone is enough. Wins in 3 and 7 sort
        // as 3, 7; losses in 3 and 7 as 7, 3.
        return a.value == DB_WIN ? a.moves < b.moves : a.value == DB_LOSS && a.moves > b.moves;
    });
    return rows;
}

}  // namespace vorn
