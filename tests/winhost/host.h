// What the Windows host programs share: the engine DLL loaded as a checkers
// program loads it, the checks and their report, child processes that run
// the same program with other arguments, and the user's folders and files.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "game/enginelibrary.h"
#include "interface/vorn.h"

namespace winhost {

using vorn::analyzefunction;
using vorn::enginecommandfunction;
using vorn::getmovefunction;

// The DLL and its three exports, loaded by the host kit; a program that
// cannot load them ends.
struct engine {
    explicit engine(const std::string& path);
    HMODULE module = nullptr;
    getmovefunction getmove = nullptr;
    enginecommandfunction enginecommand = nullptr;
    analyzefunction analyze = nullptr;
};

// One command through enginecommand. The reply buffer is followed by guard
// bytes and starts as "(untouched)"; a write past VORN_REPLYSIZE bytes or a
// reply without its terminator is a failed check.
struct answer {
    int result;
    std::string reply;
};
answer command(const engine& e, const std::string& text);

// Prints a failed check with its detail; the program's exit code counts
// them. Returns ok.
bool check(bool ok, const std::string& what);
// Starts a group of related checks in the output.
void group(const std::string& name);
// The exit code: 0 when every check passed.
int finish(const char* program);

// Texts of the reports: line feeds and tabs as \n and \t.
std::string oneline(const std::string& text);
bool contains(const std::string& text, const std::string& part);

// A copy of this program started with other arguments, its standard input
// and output connected to pipes. The child prints its answers as lines
// "@ TAG TEXT" (see say); everything else it prints is skipped.
class child {
public:
    // folder: the child's working directory (empty: this one's).
    child(const std::vector<std::string>& arguments, const std::string& folder = "");
    ~child();
    child(const child&) = delete;
    child& operator=(const child&) = delete;

    bool started() const { return process_ != nullptr; }
    // The text of the next line tagged `tag`, or "(no answer)" when the child
    // ends or `seconds` pass first.
    std::string expect(const std::string& tag, double seconds = 60);
    // Sends one line to the child's standard input.
    void send(const std::string& line);
    // Closes the child's input, waits for it to end and gives its exit code
    // (-1 when it had to be ended after `seconds`).
    int end(double seconds = 60);

private:
    HANDLE process_ = nullptr;
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    std::string pending_;
};

// The child's side: prints "@ TAG TEXT" on a line of its own and flushes.
void say(const std::string& tag, const std::string& text = "");
// The next line of standard input without its line end; false at its end.
bool listen(std::string& line);

// The starting position on a host board; the light cells hold `light`.
void startboard(int board[8][8], int light);
// The playing squares of the board that hold VORN_EMPTY.
int emptysquares(const int board[8][8]);

// Whether a named semaphore exists, that is whether some process holds it.
bool semaphoreexists(const char* name);

// This program's own file.
std::string selfpath();
// The user's documents folder (CSIDL_PERSONAL), empty when there is none.
std::string documentsfolder();
// A fresh empty folder below the temporary folder.
std::string freshfolder(const std::string& name);
std::string readfile(const std::string& path);
bool exists(const std::string& path);

}  // namespace winhost
