// Lists of search thread counts on the command line.
#include "cli/threadlist.h"

#include <cstdio>

#include "cli/cli.h"

namespace vorn::cli {

bool readthreadlist(const std::string& text, int most, int* counts, int& ncounts) {
    ncounts = 0;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // The limit is tested before the item is read, so nothing is written past the end of
        // counts: with most at 2, "1,4,8" stores 1 and 4 and fails on reaching 8. ncounts then
        // still says 2.
        if (ncounts == most) {
            std::fprintf(stderr, "vorn: at most %d thread counts to compare\n", most);
            return false;
        }
        if (!readthreads(item, counts[ncounts])) return false;
        ++ncounts;
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

}  // namespace vorn::cli
