// Loading and storing the user settings, row by row of the settings table.
#include "interface/settings.h"

#include <vector>

#include "interface/init.h"
#include "interface/settingtable.h"
#include "interface/state.h"
#include "platform/platform.h"

namespace vorn {
namespace {

// Moves the user settings between interfaceglobals.values and the platform's store, guided by the
// settings table. The load runs once: allvalues describes every row to the store, readsettings
// fills in those records, and takevalues checks them and copies the usable ones over the defaults
// already in place. Records and table rows are matched by index, so both must keep the same order.
// A problem line goes to settingsproblems and the log queue, a note line to the queue alone. Later
// changes go out one at a time through storesetting, which writes the value that is already in the
// settings.
platform::storedvalue storedof(const settingrow& row, const settings& s) {
    platform::storedvalue v;
    v.name = row.storekey;
    v.istext = row.kind == settingkind::text;
    if (v.istext) v.text = s.*row.text;
    else v.number = s.*row.number;
    return v;
}

platform::storedvalue versionvalue() {
    platform::storedvalue v;
    v.name = SETTING_VERSION;
    v.istext = true;
    v.text = VERSIONSTRING;
    return v;
}

// Every row's value, then the version.
std::vector<platform::storedvalue> allvalues(const settings& s) {
    std::vector<platform::storedvalue> values;
    for (const settingrow& row : settingrows()) values.push_back(storedof(row, s));
    values.push_back(versionvalue());
    return values;
}

void problem(const std::string& line) {
    interfaceglobals.settingsproblems.push_back(line);
    pendinglog("settings: " + line);
}

void note(const std::string& line) { pendinglog("settings: " + line); }

// A number read from the store, as its row takes it. A number above this
// machine's own ceiling but within the row's range (a store written on a
// machine with more processors) is used as far as it goes, quietly.
void takenumber(const settingrow& row, int32_t stored, settings& s) {
    // fitsetting leaves value untouched when the row refuses the number, so the default set here
    // is what remains.
    int32_t value = row.defaultnumber;
    const bool fits = fitsetting(row, stored, value);
    s.*row.number = value;
    // Tested against the row's own range, not the machine's ceiling: with 8 processors a stored
    // Threads of 32 becomes 8 without a word, while 100 also becomes 8 but is reported as outside
    // 1..8.
    if (stored >= row.low && stored <= row.high) return;
    problem(std::string("the stored ") + row.storekey + " " + std::to_string(stored) + " is outside " +
            std::to_string(row.low) + ".." + std::to_string(settinghigh(row)) + "; " +
            (fits ? std::to_string(value) : "the default " + std::to_string(value)) + " is used");
}

void taketext(const settingrow& row, const std::string& stored, settings& s) {
    // For a text row, high is a length: a DBpath of 255 characters is taken, one of 256 leaves the
    // field at its default.
    if (stored.size() <= static_cast<size_t>(row.high)) {
        s.*row.text = stored;
        return;
    }
    problem(std::string("the stored ") + row.storekey + " is longer than " + std::to_string(row.high) +
            " characters and is not used");
}

void takevalues(const std::vector<platform::storedvalue>& values, settings& s) {
    const auto rows = settingrows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!values[i].present) continue;
        if (rows[i].kind == settingkind::text) taketext(rows[i], values[i].text, s);
        else takenumber(rows[i], values[i].number, s);
    }
}

void createstore(const settings& s) {
    // A note, not a problem: a first run without a store, or a failed write below, does not show
    // up in settingsproblems.
    note("none stored yet; " + platform::settingslocation() + " is created with the defaults");
    std::string failure;
    if (!platform::writesettings(allvalues(s), failure)) note(failure);
}

}  // namespace

int32_t maxthreads() {
    const int processors = platform::processorcount();
    return processors < 1 ? 1 : processors > THREADSMAX ? THREADSMAX : processors;
}

// The comparisons run in 64 bits and the cast comes last, so a huge request ends at the maximum
// instead of wrapping.
int32_t usablethreads(int64_t threads) {
    const int32_t most = maxthreads();
    return threads < 1 ? 1 : threads > most ? most : static_cast<int32_t>(threads);
}

void loadsettings() {
    interfacestate& st = interfaceglobals;
    if (st.settingsloaded) return;
    st.settingsloaded = true;
    settings& s = st.values;

    std::vector<platform::storedvalue> values = allvalues(s);
    // allvalues puts the version last, so dropping the last element leaves one record per table
    // row, as takevalues needs.
    values.pop_back();  // the version is written, never read
    std::vector<std::string> notes;
    const platform::storestate state = platform::readsettings(values, notes);
    // The store names its own problems; a damaged line is one of them.
    for (const std::string& line : notes) problem(line);

    switch (state) {
        case platform::storestate::failed:
            note(platform::settingslocation() + " cannot be used; the defaults are in use");
            break;
        case platform::storestate::damaged:
            note("the defaults are in use; " + platform::settingslocation() + " is left as it is until a setting changes");
            break;
        case platform::storestate::created:
            createstore(s);
            break;
        case platform::storestate::existed:
            takevalues(values, s);
            break;
    }
    // Follows the switch so that a stored Hashsize counts; in the states that take nothing from
    // the store, this is the default size.
    st.tableentries = tableentriesfor(s.hashsize);
}

const std::vector<std::string>& settingsproblems() { return interfaceglobals.settingsproblems; }

bool storesetting(const char* name) {
    const settingrow* row = findstoredsetting(name);
    // An unknown name returns false without a log line, unlike a failed write.
    if (row == nullptr) return false;
    std::string failure;
    if (platform::writesettings({storedof(*row, interfaceglobals.values), versionvalue()}, failure)) return true;
    note(failure);
    return false;
}

}  // namespace vorn
