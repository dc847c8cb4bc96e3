/*
 * Loads the engine DLL and calls it as a host program would, and starts further copies of the
 * running test as child processes. Failed checks add to one shared counter, which finish turns
 * into the exit code, so a program calls finish last. Parent and child talk through two pipes: the
 * parent's send reaches the child's listen, and the child's say reaches the parent's expect as a
 * line beginning with "@ ". Closing the child's input tells it to stop, after which its exit code
 * is collected.
 */
#include "tests/winhost/host.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace winhost {
namespace {

int failures = 0;

// Nothing is escaped: an argument must hold no quote and must not end in a backslash, which would
// swallow the closing quote.
std::string quoted(const std::string& argument) {
    std::string text(1, '"');
    text += argument;
    text += '"';
    return text;
}

// A time in GetTickCount64 milliseconds: 0.25 seconds from now is the current count plus 250.
ULONGLONG deadline(double seconds) { return GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000); }

}  // namespace

// A failed load ends the whole program with code 1, so a constructed engine has all three
// functions.
engine::engine(const std::string& path) {
    vorn::enginelibrary library;
    std::string error;
    const unsigned needed = vorn::EXPORT_GETMOVE | vorn::EXPORT_ENGINECOMMAND | vorn::EXPORT_ANALYZE;
    if (!vorn::loadengine(path, needed, library, error)) {
        std::printf("FAIL cannot load %s with its three exports: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    module = reinterpret_cast<HMODULE>(library.handle);
    getmove = library.getmove;
    enginecommand = library.enginecommand;
    analyze = library.analyze;
}

answer command(const engine& e, const std::string& text) {
    constexpr size_t GUARD = 256;
    std::vector<char> buffer(VORN_REPLYSIZE + GUARD, 'G');
    // An engine that writes nothing leaves this recognisable text as the reply, and not the filler
    // bytes.
    std::strcpy(buffer.data(), "(untouched)");
    answer a{e.enginecommand(text.c_str(), buffer.data()), ""};
    bool guardkept = true;
    for (size_t i = VORN_REPLYSIZE; i < buffer.size(); ++i) guardkept &= buffer[i] == 'G';
    check(guardkept, "the reply to '" + text + "' stays within its buffer");
    const bool terminated = std::memchr(buffer.data(), '\0', VORN_REPLYSIZE) != nullptr;
    check(terminated, "the reply to '" + text + "' is terminated");
    // Even after a failed check the copy below must stop inside the buffer.
    buffer[VORN_REPLYSIZE - 1] = '\0';
    a.reply = buffer.data();
    return a;
}

// Hands the condition back, so that a caller can stop when later steps depend on it.
bool check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAIL %s\n", what.c_str());
        std::fflush(stdout);
        ++failures;
    }
    return ok;
}

void group(const std::string& name) {
    std::printf("\n-- %s\n", name.c_str());
    std::fflush(stdout);
}

int finish(const char* program) {
    std::printf("\n%s: %s\n", program, failures == 0 ? "all checks passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}

std::string oneline(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

child::child(const std::vector<std::string>& arguments, const std::string& folder) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inputread = nullptr;
    HANDLE outputwrite = nullptr;
    if (!CreatePipe(&inputread, &input_, &inherit, 0)) return;
    if (!CreatePipe(&output_, &outputwrite, &inherit, 0)) return;
    // The test's ends stay with the test, so that each child sees its input end.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputread;
    startup.hStdOutput = outputwrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // With no separate application name given below, Windows takes the program from the first
    // quoted part of this line.
    std::string line = quoted(selfpath());
    for (const std::string& argument : arguments) {
        line += ' ';
        line += quoted(argument);
    }
    PROCESS_INFORMATION info{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        process_ = info.hProcess;
        CloseHandle(info.hThread);
    }
    // The child holds its own copies of these ends. Were the test's copy of the output end left
    // open, the pipe would never break when the child exits, and expect would wait out its full
    // time.
    CloseHandle(inputread);
    CloseHandle(outputwrite);
    check(process_ != nullptr, "a child process starts: " + line);
}

child::~child() {
    // A child still running is killed and waited for before its handles are closed.
    if (process_ != nullptr && WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process_, 3);
        WaitForSingleObject(process_, 10000);
    }
    for (HANDLE h : {process_, input_, output_}) {
        if (h != nullptr) CloseHandle(h);
    }
}

// Lines that don't match are dropped for good, so tags must be awaited in the order they are sent.
// For the tag "move", "@ move 12" gives "12", "@ move" gives an empty string and "@ moved" is
// passed over.
std::string child::expect(const std::string& tag, double seconds) {
    const std::string prefix = "@ " + tag;
    const ULONGLONG until = deadline(seconds);
    for (;;) {
        size_t end;
        // Lines already received are searched before the time is looked at, and an unfinished line
        // stays in pending_ for the next read or call.
        while ((end = pending_.find('\n')) != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == prefix) return "";
            if (line.compare(0, prefix.size() + 1, prefix + " ") == 0) return line.substr(prefix.size() + 1);
        }
        if (output_ == nullptr || GetTickCount64() > until) return "(no answer)";
        DWORD available = 0;
        // Peeking returns at once, whereas a read on an empty pipe would block past the deadline.
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) return "(no answer)";
        if (available == 0) {
            Sleep(5);
            continue;
        }
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(output_, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr)) {
            return "(no answer)";
        }
        pending_.append(buffer, got);
    }
}

void child::send(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    if (input_ != nullptr) WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Closing the input makes the child's listen return false. Output read while waiting is thrown
// away, so expected lines must be fetched first. The result is -1 when no child was started or
// when it had to be killed.
int child::end(double seconds) {
    if (process_ == nullptr) return -1;
    if (input_ != nullptr) CloseHandle(input_);
    input_ = nullptr;
    // Its output is read on, so that a full pipe never holds the child up.
    const ULONGLONG until = deadline(seconds);
    while (WaitForSingleObject(process_, 5) == WAIT_TIMEOUT) {
        DWORD available = 0;
        char buffer[4096];
        DWORD got = 0;
        if (PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            ReadFile(output_, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr);
        }
        if (GetTickCount64() > until) {
            TerminateProcess(process_, 3);
            WaitForSingleObject(process_, 10000);
            return -1;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
}

void say(const std::string& tag, const std::string& text) {
    // The engine's console output ends without a line feed.
    std::printf("\n@ %s%s%s\n", tag.c_str(), text.empty() ? "" : " ", text.c_str());
    // Output to a pipe is buffered in full: without the flush the parent could wait for a line
    // still held here.
    std::fflush(stdout);
}

// False at the end of the input. A line longer than 1023 characters arrives in pieces over several
// calls.
bool listen(std::string& line) {
    char buffer[1024];
    if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
}

std::string selfpath() {
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path cut short is reported by a length equal to the buffer size, and gives an empty
    // string.
    return std::string(path, length < sizeof path ? length : 0);
}

std::string documentsfolder() {
    char path[MAX_PATH + 1] = "";
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, path) != S_OK) return {};
    return path;
}

std::string freshfolder(const std::string& name) {
    char temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    // The temporary path already ends in a backslash; the process id keeps programs running side
    // by side apart.
    std::string folder = std::string(temporary, length < sizeof temporary ? length : 0) + name + "-" +
                         std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Read in binary, so carriage returns stay; a file that cannot be opened gives the same empty text
// as an empty one.
std::string readfile(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// True for folders as well as files.
bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void startboard(int board[8][8], int light) {
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            // Cells with an even x + y are the playing squares, four in each row: three rows give
            // each side 12 men and leave 8 squares empty.
            board[x][y] = (x + y) % 2 != 0 ? light : (y < 3 ? VORN_BLACKMAN : (y > 4 ? VORN_WHITEMAN : VORN_EMPTY));
        }
    }
}

int emptysquares(const int board[8][8]) {
    int empty = 0;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) empty += (x + y) % 2 == 0 && board[x][y] == VORN_EMPTY;
    }
    return empty;
}

bool semaphoreexists(const char* name) {
    const HANDLE semaphore = OpenSemaphoreA(SYNCHRONIZE, FALSE, name);
    if (semaphore == nullptr) return false;
    // An open handle would keep the semaphore alive, and later calls would find it after its owner
    // had gone.
    CloseHandle(semaphore);
    return true;
}

}  // namespace winhost
