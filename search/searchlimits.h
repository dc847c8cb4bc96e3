// What a caller asks of one search: how its deepening ends. A decided value,
// the play-now flag and the deepest iteration end every search as well.
#pragma once

namespace vorn {

enum class searchgoal {
    time,   // no iteration starts once half of the seconds are spent
    depth,  // the iteration of `plies` plies is the last
    solve,  // only a decided value ends it
};

// The analysis modes of the host interface: 0 time, 1 depth, any other
// code searches until the value is decided.
constexpr searchgoal goalofmode(int mode) {
    return mode == 0 ? searchgoal::time : mode == 1 ? searchgoal::depth : searchgoal::solve;
}

struct searchlimits {
    searchgoal goal = searchgoal::time;
    double seconds = 0;  // time: the time given; the hard limit is measured from it
    int plies = 0;       // depth: the depth asked
    // depth: exactly the depth asked, odd depths up to it and then the depth
    // itself (the command line). Otherwise a host's analysis deepens over odd
    // depths and searches depth 3 at least, so that an even depth asked is
    // passed by one ply.
    bool fixed = false;
};

}  // namespace vorn
