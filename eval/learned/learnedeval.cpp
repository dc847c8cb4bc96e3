// The learned evaluation: a sum of pattern and count weights, each between
// its opening and its ending value by the number of pieces on the board.
#include "eval/learned/learnedeval.h"

#include <utility>

#include "board/mirrororder.h"

namespace vorn {

// Holds the evaluation choice shared by the whole program and turns a position into a learned
// value. Installing a table always falls back to the hand-tuned evaluation, so chooseevaluation
// must run after each load before learnedevaluation may be called. That call reads the chosen
// table, sums the active weights and blends them by piece count.
evaluationchoice evalchoice;

// The weights pointer is cleared before the move, because replacing the table can free the storage
// it points into.
void installlearnedweights(learned::weighttable&& table) {
    evalchoice.learned = 0;
    evalchoice.weights = nullptr;
    choosemirroredorder(false);
    evalchoice.table = std::move(table);
    // A table of any other size would be indexed out of range, so it counts as not loaded.
    if (evalchoice.table.size() != learned::WEIGHTCOUNT) evalchoice.table.clear();
    evalchoice.wholeboard = false;
    for (size_t i = learned::WINDOWCOUNT; i < evalchoice.table.size(); ++i) {
        if (evalchoice.table[i].opening != 0 || evalchoice.table[i].ending != 0) evalchoice.wholeboard = true;
    }
}

bool learnedweightsloaded() { return !evalchoice.table.empty(); }

bool loadlearnedweights(const std::vector<std::string>& paths, const std::function<void(const char*)>& log) {
    learned::weighttable table;
    std::string path, why;
    const bool loaded = learned::loadweightsfile(paths, table, path, why);
    const std::string line = loaded ? "learned evaluation: weights from " + path
                                    : "learned evaluation: the weights file" + (path.empty() ? "" : " " + path) +
                                          " is " + why + "; the hand-tuned evaluation is used";
    if (log) log(line.c_str());
    installlearnedweights(std::move(table));
    return loaded;
}

int chooseevaluation(int setting) {
    const bool learned = setting == 1 && learnedweightsloaded();
    evalchoice.weights = learned ? evalchoice.table.data() : nullptr;
    evalchoice.learned = learned ? 1 : 0;
    choosemirroredorder(learned);
    return evalchoice.learned;
}

void resetevaluationchoice() { installlearnedweights({}); }

namespace {

// Without WHOLEBOARD the last four indexes point at weights known to be zero, so both forms give
// the same sum.
template <bool WHOLEBOARD>
int summedvalue(const learned::weightpair* table, const position& p, const piececount& c) {
    learned::activeset active;
    learned::activefeatures<WHOLEBOARD>(p, c, active);
    int32_t opening = 0, ending = 0;
    for (const uint32_t index : active.index) {
        opening += table[index].opening;
        ending += table[index].ending;
    }
    const int share = learned::openingshare(active.pieces);
    // With 18 pieces, sums of 3000 and 1000 give (3000 * 18 + 1000 * 6) / 24 = 2500, still to be
    // divided by WEIGHTUNITS.
    int v = (opening * share + ending * (learned::PHASEPIECES - share)) /
            (learned::PHASEPIECES * learned::WEIGHTUNITS);
    v = v > LEARNEDLIMIT ? LEARNEDLIMIT : v < -LEARNEDLIMIT ? -LEARNEDLIMIT : v;
    // Rounds toward zero to an even value: 7 becomes 6 and -7 becomes -6.
    return 2 * (v / 2);
}

}  // namespace

int learnedvalue(const learned::weightpair* table, const position& p, const piececount& c) {
    return summedvalue<true>(table, p, c);
}

int learnedevaluation(const position& p, const piececount& c) {
    return evalchoice.wholeboard ? summedvalue<true>(evalchoice.weights, p, c)
                                 : summedvalue<false>(evalchoice.weights, p, c);
}

}  // namespace vorn
