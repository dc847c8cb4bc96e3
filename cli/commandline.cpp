// The subcommands' shared parsing conventions.
#include "cli/commandline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <vector>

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

// The bounds of a CLI::Range check, from the type text it leaves
// ("INT in [1 - 15]"); false for an option without one.
bool rangeof(const CLI::Option* o, std::string& low, std::string& high) {
    const std::string type = o->get_type_name();
    const size_t open = type.find('[');
    const size_t dash = type.find(" - ", open);
    const size_t close = type.find(']', dash);
    if (open == std::string::npos || dash == std::string::npos || close == std::string::npos) return false;
    low = type.substr(open + 1, dash - open - 1);
    high = type.substr(dash + 3, close - dash - 3);
    return !low.empty() && !high.empty();
}

// Whether the text holds the word, not as a part of a longer one.
bool hasword(const std::string& text, const std::string& word) {
    const auto letter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(text[i])) != 0; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !letter(at - 1)) && (end == text.size() || !letter(end))) return true;
    }
    return false;
}

// Whether the text is the literals with a text of at least one character
// between each two: literals {"", ": Value ", ""} take "--x: Value 9" apart
// into "--x" and "9".
bool takeapart(const std::string& text, std::initializer_list<const char*> literals, std::vector<std::string>& parts) {
    parts.clear();
    const std::vector<std::string> fixed(literals.begin(), literals.end());
    if (fixed.empty() || text.compare(0, fixed.front().size(), fixed.front()) != 0) return false;
    size_t at = fixed.front().size();
    for (size_t k = 1; k < fixed.size(); ++k) {
        const bool last = k + 1 == fixed.size();
        size_t next = std::string::npos;
        if (last) {
            if (text.size() >= at + fixed[k].size() &&
                text.compare(text.size() - fixed[k].size(), fixed[k].size(), fixed[k]) == 0) {
                next = text.size() - fixed[k].size();
            }
        } else {
            next = text.find(fixed[k], at);
        }
        if (next == std::string::npos || next <= at) return false;
        parts.push_back(text.substr(at, next - at));
        at = next + fixed[k].size();
    }
    return true;
}

bool within(const std::string& value, const std::string& low, const std::string& high) {
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0') return false;
    return v >= std::strtod(low.c_str(), nullptr) && v <= std::strtod(high.c_str(), nullptr);
}

// The help as the rest of the house writes it: a placeholder that says what
// is wanted (N for a number, the command's own FILE, DIR, S, ...) without
// CLI11's type and range text, and after the description the range, the
// default and the options it cannot be given with.
class houseformatter : public CLI::Formatter {
    // A text option's placeholder from what it is: a folder, a file, an
    // address, or a text.
    static std::string textplaceholder(const CLI::Option* o) {
        const std::string& about = o->get_description();
        if (hasword(about, "file") || hasword(about, "list")) return "FILE";
        if (about.find("folder") != std::string::npos || about.find(" DIR") != std::string::npos) return "DIR";
        if (about.find("address") != std::string::npos) return "ADDRESS";
        if (o->get_name() == "--dbpath") return "DIR";
        return "TEXT";
    }

public:
    std::string make_option_opts(const CLI::Option* o) const override {
        if (o->get_positional() || o->get_type_size() == 0) return "";
        std::string name = o->get_type_name();
        name = name.substr(0, name.find(':'));
        if (name == "INT" || name == "UINT") name = "N";
        if (name == "FLOAT") name = "X";
        if (name == "TEXT") name = textplaceholder(o);
        return name.empty() ? "" : " " + name;
    }

    std::string make_option_desc(const CLI::Option* o) const override {
        std::string text = o->get_description();
        std::string low, high;
        const bool ranged = rangeof(o, low, high);
        if (ranged && text.find(low + " to " + high) == std::string::npos && text.find("at most") == std::string::npos) {
            // Before the text's own "(default: ...)", which closes it.
            const size_t closing = text.find(" (default");
            text.insert(closing == std::string::npos ? text.size() : closing, ", " + low + " to " + high);
        }
        const std::string given = o->get_default_str();
        if (!given.empty() && given != "[]" && text.find("default") == std::string::npos && (!ranged || within(given, low, high))) {
            text += " (default " + given + ")";
        }
        std::string excluded;
        for (const CLI::Option* other : o->get_excludes()) excluded += (excluded.empty() ? "" : ", ") + other->get_name();
        if (!excluded.empty()) text += " (not with " + excluded + ")";
        return text;
    }
};

// CLI11's own messages in the words of the other usage errors: what was
// given, then what is wrong with it.
std::string housemessage(const CLI::App& app, const std::string& message) {
    std::vector<std::string> p;
    if (takeapart(message, {"The following argument was not expected: ", ""}, p) ||
        takeapart(message, {"The following arguments were not expected: ", ""}, p)) {
        return p[0] + ": not an argument of this command";
    }
    if (takeapart(message, {"", ": Value ", " not in range ", " to ", ""}, p)) {
        return p[0] + " " + p[1] + ": not a number from " + p[2] + " to " + p[3];
    }
    if (takeapart(message, {"", ": ", " required ", " missing"}, p)) return p[0] + ": its value (" + p[2] + ") is missing";
    if (takeapart(message, {"", " excludes ", ""}, p)) return message + ": give one or the other";
    if (takeapart(message, {"Could not convert: ", " = ", ""}, p)) return p[0] + " " + p[1] + ": not a value it takes";
    if (takeapart(message, {"", " is required"}, p)) {
        const CLI::Option* o = app.get_option_no_throw(p[0]);
        const std::string about = o != nullptr && !o->get_description().empty() ? " (" + o->get_description() + ")" : "";
        return p[0] + " is missing" + about;
    }
    return message;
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
    app.formatter(std::make_shared<houseformatter>());
    app.get_formatter()->column_width(28);
    // Every option shows the value it has when it is not given.
    app.option_defaults()->always_capture_default();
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
        return usageerror(app, unknown.empty() ? housemessage(app, e.what()) : unknown + ": no such option");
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
