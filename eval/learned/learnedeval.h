// The learned evaluation and the choice between it and the hand-tuned one.
// The choice is made once, by the Evaluation setting, while no search runs;
// the searches read it as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/learned/weightsfile.h"

namespace vorn {

// The largest value the learned evaluation gives, well inside the scores a
// search can reach without a decided result.
constexpr int LEARNEDLIMIT = 1500;

// The loaded weights and the evaluation in use. learned is 1 only while
// weights are loaded; weights points into table then. wholeboard says
// whether the table has any whole-board weight: a table of the nine
// windows alone is summed without working out those tables.
struct evaluationchoice {
    learned::weighttable table;
    const learned::weightpair* weights = nullptr;
    int32_t learned = 0;
    bool wholeboard = false;
};
extern evaluationchoice evalchoice;

// Takes a full table as the learned evaluation's weights (an empty one
// unloads them); the hand-tuned evaluation is chosen until chooseevaluation.
void installlearnedweights(learned::weighttable&& table);
bool learnedweightsloaded();

// Loads the first of the weights files that opens and installs what it
// holds: nothing when the file is missing, short or
// damaged. One log line says which file was used, or why none was; the
// hand-tuned evaluation is then used whatever the setting.
bool loadlearnedweights(const std::vector<std::string>& paths, const std::function<void(const char*)>& log);

// Chooses the evaluation of the setting (0 hand-tuned, 1 learned) and
// returns the one now in use: 1 only when weights are loaded.
int chooseevaluation(int setting);

// Drops the weights and chooses the hand-tuned evaluation.
void resetevaluationchoice();

// The learned value of p for the side to move: even, within +-LEARNEDLIMIT,
// on the hand-tuned evaluation's scale. Needs loaded weights.
int learnedevaluation(const position& p, const piececount& c);

// The same with the weights of table (for the tools that train them).
int learnedvalue(const learned::weightpair* table, const position& p, const piececount& c);

}  // namespace vorn
