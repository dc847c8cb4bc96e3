// The conventions every subcommand's parser follows: -h/--help on standard
// output with exit status 0, usage errors on standard error with exit
// status 2 naming the option and what is wrong, failures of the work itself
// with exit status 1, and --verbose for the engine's console messages.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/cli.h"

namespace vorn::cli {

inline constexpr int EXITFAILED = 1;  // the work itself failed
inline constexpr int EXITUSAGE = 2;   // the command line cannot be used
inline constexpr int PARSED = -1;     // parsecommand: go on with the run

// The longest search a command line asks for.
inline constexpr double MOSTSECONDS = 3600;

// A subcommand's parser: "vorn NAME", what it does, and an example closing
// its help. Adds --verbose.
void setupcommand(CLI::App& app, const std::string& example);

// Parses the arguments: PARSED to go on, else the exit status (0 after the
// help, 2 after a usage error on standard error).
int parsecommand(CLI::App& app, const arguments& args);

// Writes "vorn NAME: message" and the pointer to the help on standard
// error; returns 2.
int usageerror(const CLI::App& app, const std::string& message);

// The option's text as seconds from 0 to most: false after a usage error
// "--time 1e9: at most 3600 seconds".
bool checkseconds(const CLI::App& app, const char* option, const std::string& text, double most, double& seconds);

// Where the engine's console messages go in the vorn command: hidden, or
// on standard error with --verbose.
void routeconsole(bool verbose);

}  // namespace vorn::cli
