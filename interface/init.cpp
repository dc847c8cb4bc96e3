// Initialisation and teardown of the engine.
#include "interface/init.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "book/booklookup.h"
#include "eval/evaluation.h"
#include "interface/settings.h"
#include "interface/state.h"
#include "log/console.h"
#include "platform/platform.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/searchstate.h"

namespace vorn {

interfacehooks hooks = connectedhooks();

namespace {

// The book as the search asks it, in the mode of the Use Book setting.
bool searchbook(const position& p, int& value, int& depth, int& moveindex, char* statustext, std::FILE* log) {
    return booklookup(p, interfaceglobals.values.usebook, value, depth, moveindex, statustext, log);
}

int bookmodesetting() { return static_cast<int>(interfaceglobals.values.usebook); }

// The search driver initialises through the interface when it is called
// first: its hooks are in place from the library's load on.
const bool searchhooksinstalled = (installsearchhooks(false), true);

// The log of one initialisation; every write is skipped when there is none.
class initlog {
public:
    // openlog is called only when logwrite exists too, so write needs no null test of its own:
    // open_ already implies it.
    initlog() : open_(hooks.openlog != nullptr && hooks.logwrite != nullptr && hooks.openlog(true)) {}
    ~initlog() {
        if (open_ && hooks.closelog != nullptr) hooks.closelog();
    }
    // A copy would close the log a second time in its destructor.
    initlog(const initlog&) = delete;
    initlog& operator=(const initlog&) = delete;

    void write(const std::string& text) const {
        if (open_) hooks.logwrite(text.c_str());
    }

private:
    bool open_;
};

void chooseinstance() {
    interfacestate& st = interfaceglobals;
    if (st.instancechosen) return;
    st.instancechosen = true;
    const int number = platform::acquireinstance(INSTANCENAME, INSTANCECOUNT);
    st.instance = number < 0 ? 0 : number;
    char suffix[16] = "";
    if (number > 0) std::snprintf(suffix, sizeof suffix, "[%d]", number);
    st.instancesuffix = suffix;
    if (number < 0) pendinglog("no instance number could be reserved; running as instance 0");
    if (hooks.setlogsuffix != nullptr) hooks.setlogsuffix(st.instancesuffix.c_str());
}

void restorefolder(const std::string& folder) {
    if (!folder.empty()) platform::setcurrentdirectory(folder);
}

std::string sizetext(uint64_t entries) {
    const uint64_t bytes = entries * 8;
    if (bytes >= 1048576) return std::to_string(bytes / 1048576) + " MB";
    return std::to_string(bytes / 1024) + " KB";
}

// The search runs only with a table and the evaluation's tables in place.
void syncsearchstate() { sharedsearch.initialised = interfaceglobals.initdone && hashtableallocated(); }

void releasedatabases() {
    interfacestate& st = interfaceglobals;
    if (st.databasesloaded && hooks.dbfree != nullptr) hooks.dbfree();
    st.databasesloaded = false;
}

}  // namespace

int initvorn(char* progress, size_t size) {
    interfacestate& st = interfaceglobals;
    char scratch[1024];
    if (progress == nullptr || size == 0) {
        progress = scratch;
        size = sizeof scratch;
    }
    st.initdone = false;
    loadsettings();
    chooseinstance();

    const std::string folder = platform::currentdirectory();
    const initlog log;
    consoleprintf("initvorn with dir %s", folder.c_str());
    log.write("working directory is:");
    log.write(folder);
    log.write("characters returned: " + std::to_string(folder.size()) + " \n\n");
    for (const std::string& line : takependinglog()) log.write(line);
    restorefolder(folder);

    std::snprintf(progress, size, "initializing database");
    releasedatabases();
    if (hooks.dbinit != nullptr) {
        hooks.dbinit(st.values.dbcachesize, st.values.dbpath.c_str(), progress, size);
        st.databasesloaded = true;
    }
    restorefolder(folder);

    std::snprintf(progress, size, "loading book...");
    if (hooks.bookload != nullptr) hooks.bookload();

    const uint64_t requested = st.tableentries;
    std::snprintf(progress, size, "allocating hashtable (%" PRIu64 " MB)", requested * 8 / 1048576);
    consoleprintf("\n%s", progress);
    if (hooks.allocatetable != nullptr) {
        const uint64_t obtained = hooks.allocatetable(requested);
        if (obtained == 0) {
            log.write("malloc failure in initvorn (hashtable memory allocation failed)");
            std::snprintf(progress, size, "malloc failure in initvorn (hashtable memory allocation failed)");
            syncsearchstate();
            return 0;
        }
        if (obtained < requested) {
            log.write("not enough memory for a hashtable of " + std::to_string(tablebytes(requested)) +
                      " bytes; it has " + std::to_string(tablebytes(obtained)) + " bytes");
        }
        st.tableentries = obtained;
        log.write("\nhashtable allocated with " + std::to_string(tablebytes(obtained)) + " bytes");
    }

    initevaluation();

    st.initdone = true;
    syncsearchstate();
    log.write("\ninitvorn done!");
    return 1;
}

int freememory() {
    releasedatabases();
    interfaceglobals.initdone = false;
    return 1;
}

void installsearchhooks(bool withbook) {
    searchhooks& h = sharedsearch.hooks;
    h.initialise = [](char* progress, size_t size) { return initialiseondemand(progress, size); };
    h.book = withbook ? searchbook : nullptr;
    h.bookmode = withbook ? bookmodesetting : nullptr;
}

bool initialiseondemand(char* progress, size_t size, bool again) {
    if (!again && interfaceglobals.initdone && sharedsearch.initialised) return true;
    return initvorn(progress, size) == 1;
}

void unloadengine(bool mayjointhreads) {
    if (platform::processexiting()) {
        // Other threads of the host may still be searching, or have been
        // stopped inside a lookup holding the databases' lock: the helper
        // threads, the table, the databases, their files and the instance
        // number are left to the system, which takes them back with the
        // process.
        if (interfaceglobals.databasesloaded && hooks.dbleave != nullptr) hooks.dbleave();
        interfaceglobals.databasesloaded = false;
        return;
    }
    endhelpers(mayjointhreads);
    freememory();
    // A host may load the library again later in the same process: the
    // table would be lost memory then, and the reloaded engine would find its
    // own old instance number taken.
    freesearch();
    platform::releaseinstance();
}

tablesize tablesizefor(int32_t megabytes) {
    tablesize t;
    t.entries = std::bit_floor(static_cast<uint64_t>(megabytes < HASHSIZEMIN ? HASHSIZEMIN : megabytes) *
                               TABLEENTRIESPERMB);
    t.memory = hooks.physicalmemory != nullptr ? hooks.physicalmemory() : 0;
    const uint64_t mostentries = std::bit_floor(t.memory / TABLEMEMORYSHARE / sizeof(uint64_t));
    t.bounded = t.memory != 0 && t.entries > mostentries && mostentries >= MINTABLEENTRIES;
    if (t.bounded) t.entries = mostentries;
    return t;
}

int sethashsize(int64_t megabytes, char* reply, size_t size) {
    interfacestate& st = interfaceglobals;
    const int32_t clamped = static_cast<int32_t>(megabytes < HASHSIZEMIN   ? HASHSIZEMIN
                                                 : megabytes > HASHSIZEMAX ? HASHSIZEMAX
                                                                           : megabytes);
    st.values.hashsize = clamped;
    const tablesize wanted = tablesizefor(clamped);
    uint64_t entries = wanted.entries;
    if (hooks.allocatetable != nullptr) {
        consoleprintf("\ntrying to allocate %" PRIu64 " bytes", tablebytes(entries));
        entries = hooks.allocatetable(entries);
        if (entries == 0) {
            // The old table is gone: the next search initialises again.
            st.tableentries = MINTABLEENTRIES;
            st.initdone = false;
            syncsearchstate();
            std::snprintf(reply, size, "Message Not enough memory for a hashtable, not even %s",
                          sizetext(MINTABLEENTRIES).c_str());
            return 0;
        }
    }
    st.tableentries = entries;
    std::string allocated = sizetext(entries) + " allocated";
    if (wanted.bounded) {
        allocated += ": at most 1/" + std::to_string(TABLEMEMORYSHARE) + " of the " +
                     std::to_string(wanted.memory / 1048576) + " MB of memory";
    }
    if (clamped != megabytes) {
        std::snprintf(reply, size, "hash size set to %i (%" PRId64 " is outside %i..%i; %s)", clamped, megabytes,
                      HASHSIZEMIN, HASHSIZEMAX, allocated.c_str());
    } else {
        std::snprintf(reply, size, "hash size set to %i (%s)", clamped, allocated.c_str());
    }
    return 1;
}

}  // namespace vorn
