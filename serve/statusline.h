// The search's status line read back into its parts, for the page: depth,
// time, value (or a bound on it), nodes and the best line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorn::serve {

struct statusline {
    std::string text;  // the line itself
    std::optional<int> depth;
    std::optional<double> seconds;
    std::optional<int> value;
    char bound = 0;  // '=' exact, '<' below value, '>' above value, 0 no value
    std::optional<long long> nodes;
    std::vector<std::string> pv;  // "11-15", "22x15", ...
};

// Reads the last line of a status text that holds a search's counters; a
// text without one gives only the line, and the value of an interrupt line
// ("interrupt: best 11-15 value 2") when there is one.
statusline readstatus(const std::string& statustext);

}  // namespace vorn::serve
