// Loading and storing the user settings.
#include "interface/settings.h"

#include <cstring>
#include <vector>

#include "interface/state.h"
#include "platform/platform.h"

namespace vorn {
namespace {

platform::storedvalue numbervalue(const char* name, int32_t number) {
    platform::storedvalue v;
    v.name = name;
    v.number = number;
    return v;
}

platform::storedvalue textvalue(const char* name, const std::string& text) {
    platform::storedvalue v;
    v.name = name;
    v.istext = true;
    v.text = text;
    return v;
}

// Every value the store keeps, with the settings in memory. The evaluation
// goes in once it leaves its default, so that a store of the defaults reads
// as it always has.
std::vector<platform::storedvalue> allvalues(const settings& s) {
    std::vector<platform::storedvalue> values = {
        numbervalue(SETTING_HASHSIZE, s.hashsize),   numbervalue(SETTING_DBCACHESIZE, s.dbcachesize),
        numbervalue(SETTING_USEBOOK, s.usebook),     numbervalue(SETTING_ALLSCORES, s.allscores),
        textvalue(SETTING_DBPATH, s.dbpath),         numbervalue(SETTING_THREADS, s.threads)};
    if (s.evaluation != 0) values.push_back(numbervalue(SETTING_EVALUATION, s.evaluation));
    values.push_back(textvalue(SETTING_VERSION, s.version));
    return values;
}

// The values storesetting can write: all of them, the evaluation also at its
// default.
std::vector<platform::storedvalue> settablevalues(const settings& s) {
    std::vector<platform::storedvalue> values = allvalues(s);
    if (s.evaluation == 0) values.push_back(numbervalue(SETTING_EVALUATION, s.evaluation));
    return values;
}

void writeorlog(const std::vector<platform::storedvalue>& values) {
    std::string problem;
    if (!platform::writesettings(values, problem)) pendinglog("settings: " + problem);
}

}  // namespace

int32_t maxthreads() {
    const int processors = platform::processorcount();
    return processors < 1 ? 1 : processors > THREADSMAX ? THREADSMAX : processors;
}

int32_t usablethreads(int64_t threads) {
    const int32_t most = maxthreads();
    return threads < 1 ? 1 : threads > most ? most : static_cast<int32_t>(threads);
}

void loadsettings() {
    interfacestate& st = interfaceglobals;
    if (st.settingsloaded) return;
    st.settingsloaded = true;
    settings& s = st.values;
    s.version = VERSIONSTRING;

    std::vector<platform::storedvalue> values = {
        numbervalue(SETTING_HASHSIZE, 0), numbervalue(SETTING_DBCACHESIZE, 0), numbervalue(SETTING_USEBOOK, 0),
        numbervalue(SETTING_ALLSCORES, 0), textvalue(SETTING_DBPATH, ""),    numbervalue(SETTING_THREADS, 0),
        numbervalue(SETTING_EVALUATION, 0)};
    std::vector<std::string> notes;
    const platform::storestate state = platform::readsettings(values, notes);
    for (const std::string& note : notes) pendinglog("settings: " + note);

    switch (state) {
        case platform::storestate::failed:
            pendinglog("settings: " + platform::settingslocation() + " cannot be used; the defaults are in use");
            return;
        case platform::storestate::damaged:
            pendinglog("settings: the defaults are in use and are written to " + platform::settingslocation());
            writeorlog(allvalues(s));
            return;
        case platform::storestate::created:
            pendinglog("settings: none stored yet; " + platform::settingslocation() + " is created with the defaults");
            writeorlog(allvalues(s));
            return;
        case platform::storestate::existed:
            break;
    }
    int32_t* const numbers[] = {&s.hashsize, &s.dbcachesize, &s.usebook, &s.allscores};
    for (size_t i = 0; i < 4; ++i) {
        if (values[i].present) *numbers[i] = values[i].number;
    }
    if (values[4].present) {
        if (values[4].text.size() <= DBPATHMAX) {
            s.dbpath = values[4].text;
        } else {
            pendinglog("settings: the stored DBpath is longer than " + std::to_string(DBPATHMAX) +
                       " characters and is not used");
        }
    }
    // A store written on a machine with more processors keeps its number;
    // this one searches with what it has.
    if (values[5].present) s.threads = usablethreads(values[5].number);
    if (values[6].present) s.evaluation = usableevaluation(values[6].number);
    writeorlog({textvalue(SETTING_VERSION, s.version)});
}

bool storesetting(const char* name) {
    for (const platform::storedvalue& v : settablevalues(interfaceglobals.values)) {
        if (v.name != name) continue;
        std::string problem;
        if (platform::writesettings({v}, problem)) return true;
        pendinglog("settings: " + problem);
        return false;
    }
    return false;
}

}  // namespace vorn
