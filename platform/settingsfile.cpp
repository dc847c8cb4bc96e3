// The text format of a settings file.
#include "platform/settingsfile.h"

#include <cstdint>

namespace vorn::platform {
namespace {

// Converts between the text of a settings file and a list of lines, and looks up or changes
// entries in that list. parsesettings cuts the content at line feeds and readline classes each
// piece; rendersettings puts the list back into text in the same order. Values sit unescaped in
// the list, so unescapevalue has to undo exactly what escapevalue does.
std::string escapevalue(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescapevalue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end, or before another character, is kept: C:\temp reads as
        // itself, is written back as C:\\temp and then reads the same.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                // Steps over the escaped character, so the second backslash of \\n cannot start an
                // escape of its own.
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

settingsline readline(std::string text, int number) {
    // Accepts files with CR LF line ends. A carriage return that belongs to a value is written as
    // \r and is not touched here.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    settingsline line;
    line.number = number;
    const size_t equals = text.find('=');
    // Tested before the other forms, so even a comment holding a zero byte counts as damaged.
    if (text.find('\0') != std::string::npos) {
        line.damaged = true;
    } else if (text.empty() || text[0] == '#') {
        line.raw = text;
    } else if (equals == std::string::npos || equals == 0) {
        line.damaged = true;
    } else {
        line.isentry = true;
        // The first '=' divides the line: "a=b=c" gives the name "a" and the value "b=c". Spaces
        // are kept on both sides.
        line.name = text.substr(0, equals);
        line.value = unescapevalue(text.substr(equals + 1));
    }
    return line;
}

}  // namespace

bool parsesettings(const std::string& content, std::vector<settingsline>& lines, std::string& problem) {
    lines.clear();
    if (content.size() > SETTINGSFILEMAX) {
        problem = "larger than " + std::to_string(SETTINGSFILEMAX) + " bytes";
        return false;
    }
    size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        lines.push_back(readline(content.substr(start, end - start), ++number));
        // Steps past the line feed. "a=1\n" gives one line, not a blank second one, because start
        // is then 4, the size of the content.
        start = end + 1;
    }
    return true;
}

std::string rendersettings(const std::vector<settingsline>& lines) {
    std::string out;
    for (const settingsline& line : lines) {
        if (line.damaged) continue;
        out += line.isentry ? line.name + "=" + escapevalue(line.value) : line.raw;
        out += '\n';
    }
    return out;
}

void putsetting(std::vector<settingsline>& lines, const std::string& name, const std::string& value) {
    bool replaced = false;
    for (settingsline& line : lines) {
        if (line.isentry && line.name == name) {
            line.value = value;
            replaced = true;
        }
    }
    if (replaced) return;
    settingsline line;
    line.isentry = true;
    line.name = name;
    line.value = value;
    lines.push_back(std::move(line));
}

// The result points into the vector, so it must not be used after lines are added or removed.
const settingsline* findsettingline(const std::vector<settingsline>& lines, const std::string& name) {
    const settingsline* found = nullptr;
    for (const settingsline& line : lines) {
        if (line.isentry && line.name == name) found = &line;
    }
    return found;
}

bool parsesettingnumber(const std::string& text, int32_t& number) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // Refuses a lone "-" and more than ten digits, leading zeros included. Ten digits stay below
    // 10^10, so the 64-bit sum cannot overflow before the range check.
    if (i >= text.size() || text.size() - i > 10) return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    // The sign is applied before the range check, so -2147483648 passes while 2147483648 is
    // refused.
    if (text[0] == '-') value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    number = static_cast<int32_t>(value);
    return true;
}

}  // namespace vorn::platform
