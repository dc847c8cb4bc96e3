// The global state of the host interface, in one record: the settings, the
// instance number and the flags of the engine's life cycle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/settings.h"
#include "interface/settingtable.h"
#include "search/hashtable.h"

namespace vorn {

// Transposition-table entries before the settings are loaded: the
// default 128 MB table.
constexpr uint64_t STARTTABLEENTRIES = DEFAULTHASHENTRIES;

struct interfacestate {
    settings values = defaultsettings();
    bool settingsloaded = false;
    std::vector<std::string> settingsproblems;  // what the load found wrong with the store

    // 0..99, chosen by the first initialisation; only the log file name
    // depends on it. The suffix is "" for instance 0 and "[n]" otherwise.
    bool instancechosen = false;
    int instance = 0;
    std::string instancesuffix;

    bool initdone = false;         // initvorn has completed and no exit came since
    bool getmovehasrun = false;    // getmove has been called (the about text depends on it)
    bool databasesloaded = false;  // the database memory and files are held

    // Entries of the transposition table: the size the next initialisation
    // allocates, set from the stored Hashsize as the settings load and
    // changed by "set hashsize".
    uint64_t tableentries = STARTTABLEENTRIES;

    // Log lines waiting for the next open log (the settings are loaded
    // before any log is open).
    std::vector<std::string> pendinglog;
};

// The record is never destroyed: the library's unload runs the teardown
// after the static destructors, and the teardown still reads it.
extern interfacestate& interfaceglobals;

// Back to the state of a freshly loaded library: defaults, nothing loaded,
// the instance number given back. Hooks are left as they are.
void resetinterfacestate();

// Queues a log line for the next open log. At most MAXPENDINGLOG lines wait;
// later ones are dropped.
constexpr size_t MAXPENDINGLOG = 64;
void pendinglog(std::string line);

// The queued log lines, oldest first; the queue is emptied.
std::vector<std::string> takependinglog();

}  // namespace vorn
