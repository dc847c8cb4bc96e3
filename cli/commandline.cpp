// The subcommands' shared parsing conventions.
#include "cli/commandline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "log/console.h"

namespace vorn::cli {
namespace {

// Set by any command's --verbose, or by the one before the command name.
bool verboseasked = false;

std::string secondstext(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The first argument that looks like an option the command does not have:
// CLI11 names a missing argument before an unknown option, and the unknown
// one is what the user got wrong.
std::string unknownoption(const CLI::App& app, const arguments& args) {
    for (const std::string& a : args) {
        if (a.size() < 2 || a[0] != '-' || (a[1] >= '0' && a[1] <= '9') || a[1] == '.') continue;
        const std::string name = a.substr(0, a.find('='));
        if (app.get_option_no_throw(name) == nullptr) return name;
    }
    return "";
}

}  // namespace

void routeconsole(bool verbose) {
    verboseasked = verboseasked || verbose;
    setconsoletarget(verboseasked ? consoletarget::standarderror : consoletarget::hidden);
}

void setupcommand(CLI::App& app, const std::string& example) {
    app.footer("Example:\n  " + example);
    app.add_flag_callback(
        "-v,--verbose", [] { routeconsole(true); }, "the engine's console messages on standard error");
    app.get_formatter()->column_width(28);
}

int parsecommand(CLI::App& app, const arguments& args) {
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        const std::string unknown = unknownoption(app, args);
        return usageerror(app, unknown.empty() ? std::string(e.what()) : unknown + ": no such option");
    }
    return PARSED;
}

int usageerror(const CLI::App& app, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for its options.\n", app.get_name().c_str(), message.c_str(),
                 app.get_name().c_str());
    return EXITUSAGE;
}

bool checkseconds(const CLI::App& app, const char* option, const std::string& text, double most, double& seconds) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    std::string problem;
    if (text.empty() || *end != '\0' || std::isnan(value))
        problem = "not a number of seconds";
    else if (value < 0)
        problem = "not a number of seconds (at least 0)";
    else if (value > most)
        problem = "at most " + secondstext(most) + " seconds";
    if (!problem.empty()) {
        usageerror(app, std::string(option) + " " + text + ": " + problem);
        return false;
    }
    seconds = value;
    return true;
}

}  // namespace vorn::cli

namespace vorn::cli {

bool readoptionvalues(const CLI::App& app, const std::function<bool(const std::string&, const std::string&)>& read) {
    for (const CLI::Option* o : app.get_options()) {
        const std::string name = o->get_lnames().empty() ? o->get_name() : "--" + o->get_lnames().front();
        if (o->get_positional() || name == "--help" || name == "--verbose" || o->count() == 0) continue;
        for (const std::string& value : o->results()) {
            if (!read(name, value)) return false;
        }
    }
    return true;
}

}  // namespace vorn::cli
