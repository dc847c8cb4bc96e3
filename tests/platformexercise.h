// Exercises of the platform layer that the Linux tests and the Windows check
// program share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace vorn::testing {

// Threads that each add 1 to a plain, non-atomic counter `rounds` times while
// holding one critical section; the lock alone keeps the total right.
inline int64_t countunderlock(int threadcount, int rounds) {
    platform::criticalsection section;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadcount; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                const platform::criticalscope hold(section);
                counter = counter + 1;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    return counter;
}

// What a region of system memory turned out to be.
struct regioncheck {
    bool obtained = false;
    bool zerofilled = false;
    bool writable = false;
};

// Takes `bytes` of system memory, checks that they read as zero and keep
// what is written, and hands the region to `inspect` (for checks of the
// system's own) before and after giving it back.
template <typename inspector>
regioncheck exerciseregion(size_t bytes, inspector inspect) {
    regioncheck result;
    auto* region = static_cast<unsigned char*>(platform::reservememory(bytes));
    result.obtained = region != nullptr;
    if (region == nullptr) return result;
    inspect(region, false);
    bool zero = region[bytes - 1] == 0;
    for (size_t i = 0; i < bytes; i += 4093) zero = zero && region[i] == 0;
    result.zerofilled = zero;
    for (size_t i = 0; i < bytes; i += 1024) region[i] = static_cast<unsigned char>(i >> 10);
    region[bytes - 1] = 7;
    result.writable = region[5 * 1024] == 5 && region[bytes - 1] == 7;
    platform::releasememory(region, bytes);
    inspect(region, true);
    return result;
}

// What renamedurably did in a scratch folder, one case at a time.
struct renamecheck {
    bool replaced = false;     // over an old file: the target holds the new text, the temporary is gone
    bool created = false;      // without one: the same
    bool missingrefused = false;  // a temporary that is not there: false, the target kept, a reason given
    bool foldermissingrefused = false;  // a target in a missing folder: false, the temporary kept
};

inline std::string filetext(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline renamecheck exerciserename(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    renamecheck r;
    const fs::path target = folder / "target.txt", temporary = folder / "target.txt.part";
    std::ofstream(target, std::ios::binary) << "old";
    std::ofstream(temporary, std::ios::binary) << "new";
    std::string problem;
    r.replaced = platform::renamedurably(temporary.string(), target.string(), problem) && problem.empty() &&
                 filetext(target) == "new" && !fs::exists(temporary);
    const fs::path fresh = folder / "fresh.txt";
    std::ofstream(temporary, std::ios::binary) << "first";
    r.created = platform::renamedurably(temporary.string(), fresh.string(), problem) && filetext(fresh) == "first" &&
                !fs::exists(temporary);
    r.missingrefused = !platform::renamedurably((folder / "none.part").string(), target.string(), problem) &&
                       problem.find("none.part") != std::string::npos && filetext(target) == "new";
    std::ofstream(temporary, std::ios::binary) << "kept";
    problem.clear();
    r.foldermissingrefused =
        !platform::renamedurably(temporary.string(), (folder / "no folder" / "x.txt").string(), problem) &&
        !problem.empty() && filetext(temporary) == "kept";
    return r;
}

}  // namespace vorn::testing
