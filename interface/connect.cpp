// The engine's parts behind the initialisation's hooks.
#include <cstdio>

#include <string>
#include <vector>

#include "book/booklookup.h"
#include "book/booktable.h"
#include "db/databases.h"
#include "interface/init.h"
#include "interface/state.h"
#include "log/log.h"
#include "platform/platform.h"
#include "search/hashtable.h"
#include "search/searchstate.h"

namespace vorn {

static_assert(BOOKSTATUSSIZE == STATUSTEXTSIZE, "the book writes into the host's status text");

namespace {

// The log of one initialisation, open between openlog and closelog.
std::FILE* initlogfile = nullptr;

uint64_t allocatesearchtable(uint64_t entries) {
    // The search's own allocation halves on failure down to a few entries;
    // less than the smallest table we accept counts as no table.
    const size_t obtained = allocatehashtable(static_cast<size_t>(entries));
    if (obtained < MINTABLEENTRIES) {
        freehashtable();
        return 0;
    }
    return obtained;
}

// The book: engines/book.bin below the working directory, else beside the
// library (or program) the engine was loaded from, where the build puts the
// book shipped with the engine.
void loadopeningbook() {
    std::vector<std::string> folders;
    const std::string here = platform::currentdirectory();
    if (!here.empty()) folders.push_back(here);
    const std::string beside = platform::libraryfolder();
    if (!beside.empty() && beside != here) folders.push_back(beside);
    loadbook(folders, [](const char* text) { logwrite(initlogfile, text); });
    installsearchhooks(bookloaded());
}

}  // namespace

interfacehooks connectedhooks() {
    interfacehooks h;
    h.setlogsuffix = [](const char* suffix) { setloginstancesuffix(suffix); };
    h.openlog = [](bool truncate) {
        closelog(initlogfile);
        initlogfile = openlog(truncate);
        return initlogfile != nullptr;
    };
    h.logwrite = [](const char* text) { logwrite(initlogfile, text); };
    h.closelog = [] {
        closelog(initlogfile);
        initlogfile = nullptr;
    };
    h.dbinit = [](int32_t cachemb, const char* folder, char* progress, size_t size) {
        return dbinit(cachemb, folder != nullptr ? folder : "", progress, size,
                      [](const char* text) { logwrite(initlogfile, text); });
    };
    h.dbfree = dbfree;
    h.dbleave = dbleave;
    h.dbcachemb = dbcachemb;
    h.dbdetails = dbdetails;
    h.allocatetable = allocatesearchtable;
    h.physicalmemory = platform::physicalmemory;
    h.bookload = loadopeningbook;
    h.bookentries = bookentries;
    return h;
}

}  // namespace vorn
