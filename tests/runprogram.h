// Running a program as a user runs it, from the tests: its exit status and
// what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vorn::testing {

struct programoutput {
    int status = -1;  // the exit status, -1 when the program did not exit normally
    std::string out;
};

// Runs a program with arguments already quoted for the shell and an empty
// standard input. Standard error goes into `out` too unless stdoutonly is set.
// Runs a shell command line and reads what it writes on standard output.
inline programoutput runcommandline(const std::string& command) {
    programoutput r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline programoutput runprogram(const std::string& program, const std::string& arguments, bool stdoutonly = false) {
    return runcommandline(program + " " + arguments + (stdoutonly ? " 2>/dev/null" : " 2>&1") + " </dev/null");
}

// The vorn command of this build.
inline programoutput runvorn(const std::string& arguments, bool stdoutonly = false) {
    return runprogram(VORN_CLI_PATH, arguments, stdoutonly);
}

}  // namespace vorn::testing
