#include "db/generate/wholefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vorn {

bool writewholefile(const std::string& name, std::initializer_list<std::span<const uint8_t>> parts,
                    std::string& problem) {
    const std::string temporary = name + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        problem = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // The reason of the first step that failed (a full disk shows only at
    // the close, when the buffer is written).
    bool good = true;
    for (const std::span<const uint8_t> part : parts)
        good = good && (part.empty() || std::fwrite(part.data(), 1, part.size(), f) == part.size());
    int error = good ? 0 : errno;
    if (std::fclose(f) != 0 && good) {
        good = false;
        error = errno;
    }
    if (std::string renaming; good && !platform::renamedurably(temporary, name, renaming)) {
        good = false;
        error = errno;
    }
    if (!good) {
        std::remove(temporary.c_str());
        problem = "cannot write " + name + ": " + std::strerror(error);
    }
    return good;
}

}  // namespace vorn
