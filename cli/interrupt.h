// Ctrl-C during a search of the vorn command: while an interruptscope
// lives, SIGINT raises the search's play-now flag (the best found so far is
// then the answer) instead of ending the program.
#pragma once

#include <cstdint>

namespace vorn::cli {

class interruptscope {
public:
    explicit interruptscope(int32_t* flag);
    ~interruptscope();
    interruptscope(const interruptscope&) = delete;
    interruptscope& operator=(const interruptscope&) = delete;
};

// Raises the flag as Ctrl-C does (from another thread: a line on standard
// input).
void raiseinterrupt();

// Whether an interrupt came since the scope began. A search that clears its
// flag when it begins (getmove) has it raised again from this.
bool interruptasked();

}  // namespace vorn::cli
