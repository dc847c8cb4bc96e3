// The engine's parts behind the initialisation's hooks.
#include <cstdio>

#include <string>
#include <vector>

#include "book/booklookup.h"
#include "book/booktable.h"
#include "db/databases.h"
#include "eval/learned/learnedeval.h"
#include "interface/connect.h"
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

// The databases' lines: those of the set-up into its log, one a lookup
// finds later (a damaged block) appended to the log on its own.
void logdatabases(const char* text) {
    if (initlogfile != nullptr) {
        logwrite(initlogfile, text);
        return;
    }
    std::FILE* log = openlog(false);
    logwrite(log, text);
    closelog(log);
}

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

// What the program was told about missing data, and whether to tell it.
struct missingdatanotice {
    bool tell = false;      // on in the vorn command only
    bool booktold = false;  // each is said once
    bool databasestold = false;
    bool learnedtold = false;
};

missingdatanotice missingdata;

void tellonce(bool& told, const std::string& text) {
    if (!missingdata.tell || told) return;
    told = true;
    std::fflush(stdout);
    std::fprintf(stderr, "vorn: %s\n", text.c_str());
}

// "a", "a or b", "a, b or c".
std::string alternatives(const std::vector<std::string>& places) {
    std::string text;
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " or " : ", ";
        text += places[i];
    }
    return text;
}

void loadopeningbook() {
    const std::vector<std::string> paths = bookpaths();
    loadbookfile(paths, [](const char* text) { logwrite(initlogfile, text); });
    installsearchhooks(bookloaded());
    if (!bookloaded()) tellonce(missingdata.booktold, "no opening book at " + alternatives(paths));
}

// Where dbinit looks: the named folder, else the working directory and then
// the default folder.
std::string databaseplaces(const std::string& named) {
    if (!named.empty()) return named;
    std::vector<std::string> places;
    const std::string here = platform::currentdirectory();
    places.push_back(here.empty() ? "the working directory" : here);
    const std::string shipped = platform::defaultdatabasefolder();
    if (!shipped.empty() && shipped != here) places.push_back(shipped);
    return alternatives(places);
}

// Where a data file shipped with the engine is looked for, in this order:
// shipped (engines/NAME) below the working directory, then beside the
// library or program the engine was loaded from, where the build puts it,
// then installed (NAME) in the data folder of an installed engine.
std::vector<std::string> datafilepaths(const char* shipped, const char* installed) {
    std::vector<std::string> paths;
    const std::string here = platform::currentdirectory();
    if (!here.empty()) paths.push_back(platform::joinpath(here, shipped));
    const std::string beside = platform::libraryfolder();
    if (!beside.empty() && beside != here) paths.push_back(platform::joinpath(beside, shipped));
    const std::string share = platform::installedsharefolder();
    if (!share.empty()) paths.push_back(platform::joinpath(share, installed));
    return paths;
}

// The learned weights are looked for where the book is.
std::vector<std::string> learnedweightspaths() {
    return datafilepaths(learned::WEIGHTSFILE, learned::INSTALLEDWEIGHTSFILE);
}

// The learned evaluation's weights, from the first file of
// learnedweightspaths that opens. A file that cannot be used leaves the
// hand-tuned evaluation in use, with a log line saying why; the Evaluation
// setting then chooses among what is loaded, and the program is told when
// it asked for the learned one in vain.
void loadlearnedevaluation() {
    const std::vector<std::string> paths = learnedweightspaths();
    loadlearnedweights(paths, [](const char* text) { logwrite(initlogfile, text); });
    const int32_t asked = interfaceglobals.values.evaluation;
    if (chooseevaluation(asked) != asked) {
        tellonce(missingdata.learnedtold, "the learned evaluation was asked for, but no usable learned weights were "
                                          "found at " + alternatives(paths) +
                                              " (the log says why): searching with the hand-tuned evaluation");
    }
}

}  // namespace

// engines/book.bin below the working directory, else beside the library (or
// program) the engine was loaded from, where the build puts the book shipped
// with the engine, else book.bin in the data folder of an installed engine.
std::vector<std::string> bookpaths() { return datafilepaths(BOOKFILE, INSTALLEDBOOKFILE); }

void tellmissingdata(bool on) {
    missingdata = missingdatanotice{};
    missingdata.tell = on;
}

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
        const std::string named = folder != nullptr ? folder : "";
        const int pieces =
            dbinit(cachemb, named, progress, size, logdatabases);
        if (pieces == 0) tellonce(missingdata.databasestold, "no endgame databases in " + databaseplaces(named));
        return pieces;
    };
    h.dbfree = dbfree;
    h.dbleave = dbleave;
    h.dbcachemb = dbcachemb;
    h.dbdetails = dbdetails;
    h.allocatetable = allocatesearchtable;
    h.physicalmemory = platform::physicalmemory;
    h.bookload = [] {
        loadopeningbook();
        loadlearnedevaluation();
    };
    h.bookentries = bookentries;
    return h;
}

}  // namespace vorn
