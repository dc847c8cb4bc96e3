// What every fuzz target shares: a private home for the engine's files, the
// check that reports a broken rule as a crash, guarded text buffers and
// reading the input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorn::fuzz {

namespace detail {
inline std::string& scratchfolder() {
    static std::string folder;
    return folder;
}
inline void removescratch() {
    std::error_code ignored;
    if (!scratchfolder().empty()) std::filesystem::remove_all(scratchfolder(), ignored);
}
}  // namespace detail

// A rule that must hold: when it does not, the message goes to the standard
// error and the process aborts, so libFuzzer keeps the input as a crash. The
// scratch folder of isolate() goes first, as it would at a normal exit.
[[noreturn, gnu::format(printf, 1, 2)]] inline void fail(const char* format, ...) {
    std::fprintf(stderr, "\n== rule broken: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    detail::removescratch();
    std::abort();
}

#define FUZZCHECK(condition, ...)                           \
    do {                                                    \
        if (!(condition)) ::vorn::fuzz::fail(__VA_ARGS__); \
    } while (0)

// Gives the engine a home of its own for this process, so that no target
// reads or writes the user's settings, logs or instance locks: HOME and the
// XDG folders point into a fresh folder (in memory when /dev/shm is there),
// removed at exit. The engine's progress texts on the standard output go to
// /dev/null; libFuzzer reports on the standard error. Returns the folder.
inline const std::string& isolate() {
    std::string& folder = detail::scratchfolder();
    if (!folder.empty()) return folder;
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/vorn-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder below %s", base.c_str());
    folder = pattern;
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder + "/documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::atexit(detail::removescratch);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        std::fflush(stdout);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return folder;
}

// A text buffer of `size` bytes that the code under test may fill, followed
// by a guard that it must leave alone. Filled with a pattern first, so that
// an untouched buffer can be told too.
template <size_t SIZE>
struct guardedtext {
    static constexpr size_t GUARD = 256;
    static constexpr char FILL = '\x5a';
    char bytes[SIZE + GUARD];

    guardedtext() { std::memset(bytes, FILL, sizeof bytes); }
    char* data() { return bytes; }
    // Nothing written past the buffer.
    bool guardintact() const {
        for (size_t i = SIZE; i < SIZE + GUARD; ++i) {
            if (bytes[i] != FILL) return false;
        }
        return true;
    }
    // A terminator within the buffer.
    bool terminated() const { return std::memchr(bytes, '\0', SIZE) != nullptr; }
    bool untouched() const {
        for (size_t i = 0; i < SIZE; ++i) {
            if (bytes[i] != FILL) return false;
        }
        return true;
    }
    std::string_view text() const { return std::string_view(bytes, std::strlen(bytes)); }
};

// The input as text.
inline std::string inputtext(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input split at its first line feed: a first line (a position text, say)
// and the rest. False when there is no line feed.
inline bool splitfirstline(const std::string& input, std::string& first, std::string& rest) {
    const size_t newline = input.find('\n');
    if (newline == std::string::npos) return false;
    first = input.substr(0, newline);
    rest = input.substr(newline + 1);
    return true;
}

}  // namespace vorn::fuzz
