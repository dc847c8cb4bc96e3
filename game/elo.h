// The Elo difference a match score stands for, with a 95% interval.
#pragma once

namespace vorn {

// The Elo difference of a score per game s in 0..1; -999 and +999 for the
// scores of no game and of every game won.
double elodifference(double score);

// A match's score of one side and its Elo estimate.
struct eloestimate {
    int games = 0;
    double score = 0;  // points per game, a win 1 and a draw 1/2
    double elo = 0;
    double low = 0;    // the 95% interval around elo
    double high = 0;
};

// The estimate of wins, draws and losses (at least one game): the score
// per game and its spread give the difference and the interval.
eloestimate estimateelo(int wins, int draws, int losses);

}  // namespace vorn
