// The text format of a settings file: "name=value" lines, blank lines and
// comments starting with '#'. In values, a backslash followed by 'n', 'r' or
// another backslash stands for a line feed, a carriage return or a
// backslash; any other backslash is itself. Reading and writing the text
// only: where the file lives and how it is replaced is the store's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::platform {

// Larger files are no settings file.
constexpr size_t SETTINGSFILEMAX = 65536;

struct settingsline {
    bool isentry = false;
    bool damaged = false;  // neither an entry nor a comment: dropped when the file is written
    int number = 0;        // counted from 1
    std::string name;
    std::string value;  // unescaped
    std::string raw;    // comment and blank lines
};

// Splits the text into lines; false, with the reason, when it is no
// settings file at all. A line that is neither "name=value" nor a comment
// is marked damaged and costs only itself: the other lines are read.
bool parsesettings(const std::string& content, std::vector<settingsline>& lines, std::string& problem);

// The text of the lines, each ended by a line feed; damaged lines are left out.
std::string rendersettings(const std::vector<settingsline>& lines);

// Sets the entry of that name to the value (every entry of the name), or
// appends one.
void putsetting(std::vector<settingsline>& lines, const std::string& name, const std::string& value);

// The entry of that name that counts (the last one), or null.
const settingsline* findsettingline(const std::vector<settingsline>& lines, const std::string& name);

// A signed 32-bit decimal number and nothing else.
bool parsesettingnumber(const std::string& text, int32_t& number);

}  // namespace vorn::platform
