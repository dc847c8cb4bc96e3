// The console messages' one way out.
#include "log/console.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace vorn {
namespace {

// Where the messages go; the search's threads and the databases' loader
// write while the host may change it.
struct consolestate {
    std::atomic<consoletarget> target{consoletarget::standardoutput};
};

consolestate console;

std::FILE* consolestream() {
    switch (console.target.load(std::memory_order_relaxed)) {
        case consoletarget::standardoutput:
            return stdout;
        case consoletarget::standarderror:
            return stderr;
        default:
            return nullptr;
    }
}

}  // namespace

void setconsoletarget(consoletarget target) { console.target.store(target, std::memory_order_relaxed); }

consoletarget currentconsoletarget() { return console.target.load(std::memory_order_relaxed); }

void resetconsole() { setconsoletarget(consoletarget::standardoutput); }

void consolewrite(const char* text) {
    std::FILE* stream = consolestream();
    if (stream == nullptr) return;
    std::fputs(text, stream);
    std::fflush(stream);
}

void consoleprintf(const char* format, ...) {
    std::FILE* stream = consolestream();
    if (stream == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream, format, arguments);
    va_end(arguments);
    std::fflush(stream);
}

}  // namespace vorn
