// What a soak of the engine counts, for the Linux and the Windows hosts
// alike, and the size of the databases it names in its "about" text.
#pragma once

#include <cstdlib>
#include <string>

namespace vorn::hosttest {

struct soakfigures {
    int calls = 0;
    int illegal = 0;
    int games = 0;
    int bookmoves = 0;
    long long startbytes = 0, middlebytes = 0, endbytes = 0;
    std::string firstillegal;
};

// The size of the databases the engine loaded, from its "about" text
// ("Using 6-piece databases"); 0 when it names none.
inline int databasepieces(const std::string& about) {
    const size_t end = about.find("-piece databases");
    const size_t start = end == std::string::npos ? end : about.rfind("Using ", end);
    return start == std::string::npos ? 0 : std::atoi(about.c_str() + start + 6);
}

}  // namespace vorn::hosttest
