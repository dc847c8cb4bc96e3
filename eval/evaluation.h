// The static evaluation: material, lazy stages and the positional terms,
// scored for the side to move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"

namespace vorn {

// Builds the evaluation's tables (material, back rank, back guards and the
// ordering values of the move generator) once: any number of calls, from any
// threads, build them once, and each returns with the tables built.
void initevaluation();

// The static score of p for the side to move, always even, in search units
// (a man is about 90). bound is the score around which the caller needs
// precision; noprobe skips the database probe; dblimit is the largest
// number of pieces the loaded databases cover.
int evaluation(const position& p, const piececount& counts, int bound, int noprobe, int dblimit);

// The same score with the evaluation named for this call alone (0 the
// hand-tuned one, 1 the learned one where its weights are loaded, as the
// Evaluation setting counts them), whichever one the setting chose: for the
// tools that label positions with one evaluation while they play with the
// other.
int evaluationwith(int choice, const position& p, const piececount& counts, int bound, int noprobe, int dblimit);

// The score of a position the databases declare won for the side to move.
int dbwinvalue(const position& p, const piececount& counts);

// The terms of one evaluation in internal units. material, selftrap and
// backrank are from the side to move's point of view; positionalterms adds
// the other seven from black's point of view.
struct evalterms {
    int32_t material;
    int32_t selftrap;
    int32_t men;
    int32_t backrank;
    int32_t cramp;
    int32_t hold;
    int32_t runaway;
    int32_t king;
    int32_t kingman;
    int32_t compensation;
};

// The kings of each side that no trap rule has written off. A count may be
// lower than its set's size: some rules write off one king of two.
struct freekings {
    int32_t nblack;
    int32_t nwhite;
    uint32_t black;
    uint32_t white;
};

// The trapped-king term for the side to move; fills free with the kings
// that remain.
int selftrap(const position& p, const piececount& counts, freekings& free);

// The positional score for the side to move. Adds men .. compensation into
// terms (they must be zero on entry), from black's point of view; may set
// drawish, never clears it.
int positionalterms(evalterms& terms, const position& p, const piececount& counts, freekings& free, int& drawish);

// The evaluation's parts as the staticevaluation command shows them: every
// term from the side to move's point of view.
struct evaluationbreakdown {
    int32_t total;
    evalterms terms;
    int32_t database;
    bool notstored;  // covered by the databases, but a capture to make: DB_UNKNOWN
};
evaluationbreakdown breakdown(const position& p);

// Writes the breakdown text into out, never more than size bytes (including
// the terminator). Returns the length of the full text, as snprintf does.
int evaluationtext(const position& p, char* out, size_t size);

}  // namespace vorn
