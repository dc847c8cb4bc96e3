// The table of the user settings: one row per setting with its command
// word, its name in the store, its kind, range and default, and what a
// change does. set and get, the store, the server's settings and the
// command line's flags all read it. A new setting is a field in `settings`
// (interface/settings.h), one row here and, when a change must do more than
// store the value, its effect.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "interface/settings.h"

namespace vorn {

enum class settingkind { number, text };

// What a number outside the row's range becomes: the nearest end of the
// range, or nothing (the setting keeps its value).
enum class outofrange { clamp, refuse };

struct settingrow;

// One change of a number as its effect sees it: the new value is in place.
struct settingchange {
    const settingrow& row;
    int32_t value;     // within the range
    int32_t previous;  // the value before the change
    int64_t asked;     // what the host asked for (differs from value when clamped)
    std::string_view word;  // the number as the host wrote it
};

// The command's answer: its result, whether the setting goes to the store,
// and the reply (left as the host gave it when untouched).
struct settingreply {
    int result = 1;
    bool store = true;
    bool untouched = false;
    std::string text;
};

// What a change does beyond storing the value; it writes the reply. A row
// without one gets "<label> set to N", with the range when it was clamped.
using settingeffect = void (*)(const settingchange& change, settingreply& reply);

struct settingrow {
    const char* name;      // the word of "set NAME VALUE" and "get NAME"
    const char* storekey;  // the value's name in the store
    settingkind kind;
    int32_t low;   // numbers: the range; a text: 0
    int32_t high;  // numbers: the range; a text: its longest length
    outofrange rule;
    int32_t defaultnumber;
    const char* defaulttext;
    int32_t settings::*number;  // the field of a number
    std::string settings::*text;  // the field of a text
    const char* label;     // the reply's "<label> set to N"
    const char* unit;      // " MB" or ""
    const char* meaning;   // one line for the printout of the settings
    settingeffect effect;  // null: nothing beyond the store
    // This machine's own upper end, below high (the processors for the
    // threads); a stored number above it is used as far as it goes, quietly.
    int32_t (*ceiling)() = nullptr;
};

// Every row, in the order of the printout and the store.
std::span<const settingrow> settingrows();

// The row of the command word, or of the store's name; null when there is none.
const settingrow* findsetting(std::string_view name);
const settingrow* findstoredsetting(std::string_view storekey);

// The highest number this machine takes for the row.
int32_t settinghigh(const settingrow& row);

// "hashsize, dbmbytes, ...": the command words, for messages.
std::string settingnames();

// The settings of a freshly loaded library: every row's default.
settings defaultsettings();

// Reads a whole decimal number with an optional sign and nothing else;
// values beyond 64 bits saturate. False for anything else (no digits,
// letters, spaces).
bool readsettingnumber(std::string_view word, int64_t& value);

// The number the row takes for the one asked: itself within the range, the
// nearest end of it when the row clamps. False when the row refuses it.
bool fitsetting(const settingrow& row, int64_t asked, int32_t& value);

// The setting's value as get answers it and the store keeps it.
std::string settingvalue(const settingrow& row, const settings& s);

}  // namespace vorn
