// The engine's text commands, with the reply buffer the host provides.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "db/lookup.h"
#include "hostenv.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/settings.h"
#include "interface/state.h"

namespace vorn {
namespace {

using testing::hostenvironment;
using testing::readfile;

// Placed in the reply buffer before each command. It lets a test tell a command that wrote nothing
// from one that wrote an empty reply, as "get dbpath" does when no path is set.
constexpr char UNTOUCHED[] = "(untouched)";
// A macro and not a constant, because the tests join it to neighbouring string literals, as in
// "perft " START " 3".
#define START "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12"
constexpr size_t GUARD = 256;

// The reply is copied out of the buffer, so it stays valid after run() has returned and the buffer
// is gone.
struct outcome {
    int result;
    std::string reply;
};

// Runs the command with a reply buffer of exactly REPLYSIZE bytes followed
// by guard bytes that must stay as they were.
outcome run(const std::string& command) {
    std::vector<char> buffer(REPLYSIZE + GUARD, 'Z');
    // Copies the marker with its terminating zero, so a command that writes nothing still leaves a
    // valid string behind. The rest of the buffer stays 'Z', which means a reply written without
    // its own terminator is not ended by a stray zero.
    std::memcpy(buffer.data(), UNTOUCHED, sizeof UNTOUCHED);
    const int result = enginecommandtext(command.c_str(), buffer.data());
    // An overrun of up to GUARD bytes lands in memory the vector owns, so it is reported as a
    // failure instead of damaging the heap. One report per command is enough, hence the break.
    for (size_t i = REPLYSIZE; i < buffer.size(); ++i) {
        if (buffer[i] != 'Z') {
            ADD_FAILURE() << "\"" << command.substr(0, 40) << "\" wrote beyond the reply buffer";
            break;
        }
    }
    EXPECT_NE(std::memchr(buffer.data(), '\0', REPLYSIZE), nullptr) << "reply not terminated";
    // strnlen stops at REPLYSIZE, so the copy stays within the reply even when the check above
    // found no terminator.
    return {result, std::string(buffer.data(), strnlen(buffer.data(), REPLYSIZE))};
}

// Holds bare pointers. Rows built from a temporary string's c_str() work because the temporary
// lives until the end of the full expression, which includes the whole expectall() call. Storing
// such rows in a variable first would leave them dangling.
struct expectation {
    const char* command;
    int result;
    const char* reply;
};

// Runs the rows in order against the same engine, so a row can check what an earlier one changed:
// "set book 0" is followed by "get book". Reordering rows can therefore change their meaning. The
// trace names the command when a row fails.
void expectall(const std::vector<expectation>& cases) {
    for (const expectation& c : cases) {
        SCOPED_TRACE(c.command);
        const outcome o = run(c.command);
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.reply, c.reply);
    }
}

class Commands : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this is constructed before the test
    // body and destroyed after it.
    hostenvironment env;
};

TEST_F(Commands, IdentificationAndDefaults) {
    expectall({
        {"name", 1, "Vorn 1.88d"},
        {"help", 1, "vorn188.htm"},
        {"  name   and more words  ", 1, "Vorn 1.88d"},
        {"get protocolversion", 1, "2"},
        {"get gametype", 1, "21"},
        {"get hashsize", 1, "128"},
        {"get dbmbytes", 1, "1536"},  // the setting, whatever cache is allocated
        {"get book", 1, "3"},
        {"get allscores", 1, "0"},
        {"get dbpath", 1, ""},
        {"get threads", 1, "1"},
    });
}

TEST_F(Commands, UnrecognisedCommandsLeaveTheReply) {
    expectall({
        {"", 0, UNTOUCHED},
        {"   ", 0, UNTOUCHED},
        {"Name", 0, UNTOUCHED},
        {"names", 0, UNTOUCHED},
    });
    EXPECT_EQ(enginecommandtext(nullptr, nullptr), 0);
}

// A setting that does not exist is named in the refusal, and nothing is
// stored.
TEST_F(Commands, UnknownSettingsAreRefusedByName) {
    const std::string names = "hashsize, dbmbytes, book, allscores, dbpath, threads, evaluation, search";
    const std::string none = "Message There is no setting ";
    expectall({
        {"get", 0, ("Message get needs the name of a setting: " + names).c_str()},
        {"get Hashsize", 0, (none + "\"Hashsize\"; the settings are " + names).c_str()},
        {"get nothing", 0, (none + "\"nothing\"; the settings are " + names).c_str()},
        {"set", 0, ("Message set needs the name of a setting: " + names).c_str()},
        {"set nothing 5", 0, (none + "\"nothing\"; the settings are " + names).c_str()},
        {"set foo 3", 0, (none + "\"foo\"; the settings are " + names).c_str()},
        {"set Book 5", 0, (none + "\"Book\"; the settings are " + names).c_str()},
    });
    EXPECT_FALSE(std::filesystem::exists(env.settingsfile()) &&
                 readfile(env.settingsfile()).find("foo") != std::string::npos);
}

// A value that is no number, or one outside a range that refuses, leaves
// the setting and the store as they were; a range that clamps says so.
TEST_F(Commands, ValuesAreNumbersWithinTheirRow) {
    run("set book 2");
    run("set allscores 1");
    const std::string before = readfile(env.settingsfile());
    expectall({
        {"set hashsize abc", 0, "Message hashsize takes a whole number from 1 to 16384; \"abc\" is not one, and hashsize stays 128"},
        {"set hashsize 64x", 0, "Message hashsize takes a whole number from 1 to 16384; \"64x\" is not one, and hashsize stays 128"},
        {"set book 12abc", 0, "Message book takes a whole number from 0 to 3; \"12abc\" is not one, and book stays 2"},
        {"set book", 0, "Message book takes a whole number from 0 to 3; \"\" is not one, and book stays 2"},
        {"set book +", 0, "Message book takes a whole number from 0 to 3; \"+\" is not one, and book stays 2"},
        {"set allscores 2", 0, "Message allscores takes a number from 0 to 1; 2 is refused, and allscores stays 1"},
        {"set evaluation -1", 0, "Message evaluation takes a number from 0 to 1; -1 is refused, and evaluation stays 0"},
        {"set dbmbytes 0.5", 0, "Message dbmbytes takes a whole number from 1 to 16384; \"0.5\" is not one, and dbmbytes stays 1536"},
        {"set threads abc", 0, ("Message threads takes a whole number from 1 to " + std::to_string(maxthreads()) +
                                "; \"abc\" is not one, and threads stays 1").c_str()},
        {"get hashsize", 1, "128"},
        {"get book", 1, "2"},
        {"get allscores", 1, "1"},
    });
    EXPECT_EQ(readfile(env.settingsfile()), before);
}

TEST_F(Commands, SetCommands) {
    expectall({
        {"set book 0", 1, "Book set to 0"},
        {"get book", 1, "0"},
        {"set book +2", 1, "Book set to 2"},
        {"set book 3", 1, "Book set to 3"},
        // The book tells 0 to 3 apart: the rest is clamped.
        {"set book -3", 1, "Book set to 0 (-3 is outside 0..3)"},
        {"set book 9", 1, "Book set to 3 (9 is outside 0..3)"},
        {"set book 99999999999999999999999", 1, "Book set to 3 (99999999999999999999999 is outside 0..3)"},
        {"set dbmbytes 0", 1, "Message DB cache size set to 1\nYou must restart Vorn for the\nchange to take effect"},
        {"set dbmbytes 20000", 1, "Message DB cache size set to 16384\nYou must restart Vorn for the\nchange to take effect"},
        {"set allscores 1", 0, "Allscores set to 1"},
        {"get allscores", 1, "1"},
        {"set dbmbytes 256", 1, "Message DB cache size set to 256\nYou must restart Vorn for the\nchange to take effect"},
        {"get dbmbytes", 1, "256"},  // the setting; the cache keeps its size until the next start
    });
    EXPECT_EQ(interfaceglobals.values.dbcachesize, 256);
}

// Threads: 1 up to the processors of this machine, at most 64; a number
// outside is clamped and the reply says so.
TEST_F(Commands, SetThreadsClampsToTheProcessors) {
    const int most = maxthreads();
    const std::string m = std::to_string(most);
    const std::pair<std::string, std::string> cases[] = {
        {"set threads 1", "Threads set to 1"},
        {"set threads " + m, "Threads set to " + m},
        {"set threads 0", "Threads set to 1 (0 is outside 1.." + m + ")"},
        {"set threads -5", "Threads set to 1 (-5 is outside 1.." + m + ")"},
        {"set threads 1000", "Threads set to " + m + " (1000 is outside 1.." + m + ")"},
    };
    for (const auto& [command, reply] : cases) {
        SCOPED_TRACE(command);
        const outcome o = run(command);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.reply, reply);
        EXPECT_EQ(run("get threads").reply, std::to_string(interfaceglobals.values.threads));
    }
    EXPECT_GE(most, 1);
    EXPECT_LE(most, THREADSMAX);
}

TEST_F(Commands, SetDbmbytesWithTheCurrentValueChangesNothing) {
    // One harmless command goes first, so that whatever the engine does with the settings file on
    // its first command is over before the file is taken away.
    run("name");
    // A store that fails every write: the command must not try one.
    std::filesystem::remove(env.settingsfile());
    // A directory under the file's name cannot be opened for writing, which makes each attempt to
    // store the settings fail.
    std::filesystem::create_directories(env.settingsfile());
    // 1536 is the value already set, so the command succeeds without a reply and without touching
    // the store. The next value, 1537, differs, needs a write and runs into the failure, which
    // proves that the store really is broken.
    expectall({{"set dbmbytes 1536", 1, UNTOUCHED}});
    expectall({{"set dbmbytes 1537", 0, "Message Cannot access registry!"}});
}

TEST_F(Commands, StoreFailureReplacesTheReply) {
    run("name");
    std::filesystem::remove(env.settingsfile());
    std::filesystem::create_directories(env.settingsfile());
    expectall({
        {"set book 1", 0, "Message Cannot access registry!"},
        {"set allscores 1", 0, "Message Cannot access registry!"},
        {"set dbmbytes 5", 0, "Message Cannot access registry!"},
        {"set hashsize 64", 0, "Message Cannot access registry!"},
        {"set dbpath /x", 0, "Message Cannot access registry!"},
        {"set threads 1", 0, "Message Cannot access registry!"},
        // Every value stays changed in memory.
        {"get book", 1, "1"},
        {"get allscores", 1, "1"},
        {"get hashsize", 1, "64"},
        {"get dbpath", 1, "/x"},
    });
    EXPECT_EQ(interfaceglobals.values.dbcachesize, 5);
}

TEST_F(Commands, DbpathIsTheRestOfTheCommand) {
    expectall({
        {"set dbpath /my data/  two  spaces ", 1, UNTOUCHED},
        {"get dbpath", 1, "/my data/  two  spaces "},
        {"set dbpath", 1, UNTOUCHED},
        {"get dbpath", 1, ""},
        {"set\tdbpath\t/tabbed", 1, UNTOUCHED},
        {"get dbpath", 1, "/tabbed"},
        // Two quote marks alone are the empty path, as hosts send it.
        {"set dbpath \"\"", 1, UNTOUCHED},
        {"get dbpath", 1, ""},
        {"set dbpath \"\"x", 1, UNTOUCHED},
        {"get dbpath", 1, "\"\"x"},
    });
    run("set dbpath \"\"");
    EXPECT_NE(readfile(env.settingsfile()).find("\nDBpath=\n"), std::string::npos) << readfile(env.settingsfile());
    std::string longest(DBPATHMAX, 'd');
    longest[0] = '/';
    expectall({{("set dbpath " + longest).c_str(), 1, UNTOUCHED}});
    EXPECT_EQ(run("get dbpath").reply, longest);
    // One character more is refused, and the old path stays.
    const outcome o = run("set dbpath " + longest + "d");
    EXPECT_EQ(o.result, 0);
    EXPECT_NE(o.reply.find("longer than 255 characters"), std::string::npos) << o.reply;
    EXPECT_EQ(run("get dbpath").reply, longest);
    const outcome huge = run("set dbpath " + std::string(5000, 'x'));
    EXPECT_EQ(huge.result, 0);
}

TEST_F(Commands, OverlongWordsAreRefused) {
    const std::string word(256, 'a');
    expectall({
        {(word + " name").c_str(), 0, UNTOUCHED},
        {("get " + word).c_str(), 0, UNTOUCHED},
        {("set book " + std::string(256, '7')).c_str(), 0, UNTOUCHED},
        {("staticevaluation B:W21:B1" + std::string(260, ',')).c_str(), 0, UNTOUCHED},
        {("perft B:W21:B1 " + std::string(300, '1')).c_str(), 0, UNTOUCHED},
    });
    // Words beyond the third are ignored, whatever their length.
    EXPECT_EQ(run("set book 2 " + std::string(10000, 'w')).reply, "Book set to 2");
    // A word of exactly 255 characters is read.
    EXPECT_EQ(run("set book " + std::string(254, '0') + "1").reply, "Book set to 1");
}

// A table allocation that only works up to a number of entries: like the
// table's own, it halves the entries until they fit.
uint64_t tablelimit = 0;
std::vector<uint64_t> tablerequests;
uint64_t limitedtable(uint64_t entries) {
    tablerequests.push_back(entries);
    while (entries > tablelimit && entries >= MINTABLEENTRIES) entries /= 2;
    return entries >= MINTABLEENTRIES ? entries : 0;
}

TEST_F(Commands, HashsizeIsClampedAndComputedIn64Bits) {
    hooks.allocatetable = limitedtable;
    tablelimit = UINT64_MAX;
    struct testcase {
        const char* command;
        const char* reply;
        int32_t setting;
        uint64_t entries;
    };
    const testcase cases[] = {
        {"set hashsize 64", "hash size set to 64 (64 MB allocated)", 64, 64 * TABLEENTRIESPERMB},
        {"set hashsize 2048", "hash size set to 2048 (2048 MB allocated)", 2048, 2048ull * TABLEENTRIESPERMB},
        {"set hashsize 0", "hash size set to 1 (0 is outside 1..16384; 1 MB allocated)", 1, TABLEENTRIESPERMB},
        {"set hashsize -7", "hash size set to 1 (-7 is outside 1..16384; 1 MB allocated)", 1, TABLEENTRIESPERMB},
        {"set hashsize 99999999999", "hash size set to 16384 (99999999999 is outside 1..16384; 16384 MB allocated)",
         16384, 16384ull * TABLEENTRIESPERMB},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.command);
        tablerequests.clear();
        const outcome o = run(c.command);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.reply, c.reply);
        EXPECT_EQ(interfaceglobals.values.hashsize, c.setting);
        EXPECT_EQ(interfaceglobals.tableentries, c.entries);
        EXPECT_EQ(tablerequests, std::vector<uint64_t>{c.entries});
    }
    EXPECT_EQ(run("get hashsize").reply, "16384");
    EXPECT_NE(readfile(env.settingsfile()).find("Hashsize=16384\n"), std::string::npos);
}

// The bucket mask reaches a power of two of entries: a size between two
// powers gets the lower one, and says so. The table takes at most half of
// the machine's memory, however much the host asks for, so that the halving
// on a failed allocation decides, not the system running out of memory.
uint64_t machinememory = 0;

TEST_F(Commands, HashsizeIsAPowerOfTwoWithinHalfTheMemory) {
    hooks.allocatetable = limitedtable;
    tablelimit = UINT64_MAX;
    hooks.physicalmemory = [] { return machinememory; };
    struct testcase {
        uint64_t memorymb;
        const char* command;
        const char* reply;
        uint64_t entries;
    };
    const testcase cases[] = {
        {0, "set hashsize 100", "hash size set to 100 (64 MB allocated)", 64 * TABLEENTRIESPERMB},
        {0, "set hashsize 1023", "hash size set to 1023 (512 MB allocated)", 512 * TABLEENTRIESPERMB},
        {0, "set hashsize 16384", "hash size set to 16384 (16384 MB allocated)", 16384 * TABLEENTRIESPERMB},
        {4096, "set hashsize 2048", "hash size set to 2048 (2048 MB allocated)", 2048 * TABLEENTRIESPERMB},
        {4096, "set hashsize 4096", "hash size set to 4096 (2048 MB allocated: at most 1/2 of the 4096 MB of memory)",
         2048 * TABLEENTRIESPERMB},
        {3000, "set hashsize 16384",
         "hash size set to 16384 (1024 MB allocated: at most 1/2 of the 3000 MB of memory)", 1024 * TABLEENTRIESPERMB},
        {3000, "set hashsize 99999",
         "hash size set to 16384 (99999 is outside 1..16384; 1024 MB allocated: at most 1/2 of the 3000 MB of memory)",
         1024 * TABLEENTRIESPERMB},
        {3000, "set hashsize 300", "hash size set to 300 (256 MB allocated)", 256 * TABLEENTRIESPERMB},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.command);
        machinememory = c.memorymb * 1048576;
        tablerequests.clear();
        const outcome o = run(c.command);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.reply, c.reply);
        EXPECT_EQ(interfaceglobals.tableentries, c.entries);
        EXPECT_EQ(tablerequests, std::vector<uint64_t>{c.entries});
    }
    // The setting keeps what the host asked for.
    EXPECT_EQ(run("get hashsize").reply, "300");
}

TEST_F(Commands, HashsizeHalvesUntilTheTableFits) {
    hooks.allocatetable = limitedtable;
    tablelimit = 100 * TABLEENTRIESPERMB;
    tablerequests.clear();
    const outcome o = run("set hashsize 512");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.reply, "hash size set to 512 (64 MB allocated)");
    // The allocator halves; the command asks once.
    EXPECT_EQ(tablerequests, (std::vector<uint64_t>{512 * TABLEENTRIESPERMB}));
    EXPECT_EQ(interfaceglobals.values.hashsize, 512);  // the setting keeps what the host asked for
    EXPECT_EQ(interfaceglobals.tableentries, 64 * TABLEENTRIESPERMB);

    // Below one MB the reply counts in KB; with no memory at all it fails.
    tablelimit = 4096;
    EXPECT_EQ(run("set hashsize 1").reply, "hash size set to 1 (32 KB allocated)");
    tablelimit = 0;
    const outcome none = run("set hashsize 1");
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.reply, "Message Not enough memory for a hashtable, not even 8 KB");
    EXPECT_EQ(tablerequests.back(), TABLEENTRIESPERMB);
    EXPECT_FALSE(interfaceglobals.initdone);
}

TEST_F(Commands, InitvornExitAndTheCallsAfterExit) {
    expectall({
        {"initvorn", 1, "vorn is initialized"},
        {"exit", 1, "exit!"},
        {"exit", 1, "exit!"},
        {"perft " START " 3", 1, "Perft returned 302"},
        {"get dbmbytes", 1, "1536"},
        {"initvorn", 1, "vorn is initialized"},
    });
    EXPECT_TRUE(interfaceglobals.initdone);
    EXPECT_EQ(database.maxpieces, 0);
}

// Databases that count how often they are set up and released.
int dbinits = 0;
// These counters are at namespace scope because the hooks below are lambdas without captures and
// can reach nothing local to the test.
int dbfrees = 0;

TEST_F(Commands, DatabasesAreReleasedOnceAndNeverLeaked) {
    dbinits = dbfrees = 0;
    // The databases own their piece count, as dbinit and dbfree do.
    hooks.dbinit = [](int32_t, const char*, char*, size_t) {
        ++dbinits;
        database.maxpieces = 6;
        return 6;
    };
    hooks.dbfree = [] {
        ++dbfrees;
        database.maxpieces = 0;
    };
    run("initvorn");
    EXPECT_EQ(database.maxpieces, 6);
    run("initvorn");  // the repeat releases what the first one built
    EXPECT_EQ(dbinits, 2);
    EXPECT_EQ(dbfrees, 1);
    run("exit");
    run("exit");
    EXPECT_EQ(dbfrees, 2);
    EXPECT_EQ(database.maxpieces, 0);
    EXPECT_FALSE(interfaceglobals.initdone);
}

TEST_F(Commands, InitvornFailsWithoutAnyTableMemory) {
    hooks.allocatetable = limitedtable;
    tablelimit = 0;
    const outcome o = run("initvorn");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.reply, "malloc failure in initvorn (hashtable memory allocation failed)");
    EXPECT_FALSE(interfaceglobals.initdone);
}

TEST_F(Commands, InitvornProgressAndLog) {
    // Static, so that the lambdas below can use them without a capture. For the same reason the
    // log outlives the test and is cleared first, or a repeated run would find the old lines.
    static std::vector<std::string> log;
    static std::string progress;
    log.clear();
    hooks.openlog = [](bool truncate) {
        log.push_back(truncate ? "(open, truncated)" : "(open)");
        return true;
    };
    hooks.logwrite = [](const char* text) { log.emplace_back(text); };
    hooks.closelog = [] { log.emplace_back("(closed)"); };
    hooks.bookload = [] {};
    hooks.allocatetable = [](uint64_t entries) {
        return entries;
    };
    hooks.dbinit = [](int32_t cachemb, const char* folder, char* text, size_t) {
        // Notes what the text buffer holds at the moment the databases are set up, so the progress
        // message must already be there when this slow step begins. The cache size and the folder
        // show that the settings reach the hook.
        progress = std::string(text) + "|" + std::to_string(cachemb) + "|" + folder;
        return 0;
    };
    run("set dbpath /dbs");
    EXPECT_EQ(run("initvorn").reply, "vorn is initialized");
    EXPECT_EQ(progress, "initializing database|1536|/dbs");
    // The checks below index from both ends of the log, so a shorter one must end the test here.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "(open, truncated)");
    EXPECT_EQ(log[1], "working directory is:");
    // The working directory differs from machine to machine, so the expected length is taken from
    // the line that was logged just before.
    EXPECT_EQ(log[3], "characters returned: " + std::to_string(log[2].size()) + " \n\n");
    // Counted from the end, because the number of lines between the directory and the table is not
    // fixed by this test.
    EXPECT_EQ(log[log.size() - 3], "\nhashtable allocated with " + std::to_string(tablebytes(STARTTABLEENTRIES)) + " bytes");
    EXPECT_EQ(log[log.size() - 2], "\ninitvorn done!");
    EXPECT_EQ(log.back(), "(closed)");
    // The settings' own lines, waiting since the first command, are in the log.
    bool settingsline = false;
    // rfind with position 0 asks whether the line begins with the prefix, and |= keeps a match
    // found earlier.
    for (const std::string& line : log) settingsline |= line.rfind("settings: ", 0) == 0;
    EXPECT_TRUE(settingsline);
}

TEST_F(Commands, AboutText) {
    const std::string head = "Vorn 1.88d\nAugust 2020, by the Vorn developers";
    expectall({{"about", 1, (head + "\n\nEngine not initialized yet!").c_str()}});
    run("initvorn");
    expectall({{"about", 1, (head + "\n\nEngine not initialized yet!").c_str()}});

    interfaceglobals.getmovehasrun = true;
    const std::string full = head +
                             "\n\nUsing 0 MB for database cache\nUsing 128 MB for the hashtable\nSearching with 1 thread\n\nCompile options:"
                             "\n    - ETC\n    - MTD\n    - IID\n    - XPV\n    - QS\n\noptimized with 5570k 4248p"
                             "\n\n0 moves in opening book\n\nUsing 0-piece databases\nDatabase Details:\n";
    expectall({{"about", 1, full.c_str()}});

    // Long database details are cut to fit the reply.
    hooks.dbdetails = [] {
        static const std::string details(5000, 'd');
        return details.c_str();
    };
    hooks.dbcachemb = [] { return 1536; };
    hooks.bookentries = [] { return 39; };
    database.maxpieces = 8;
    const outcome o = run("about");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.reply.size(), REPLYSIZE - 1);
    EXPECT_NE(o.reply.find("Using 1536 MB for database cache"), std::string::npos);
    EXPECT_NE(o.reply.find("39 moves in opening book\n\nUsing 8-piece databases\nDatabase Details:\nddd"),
              std::string::npos);
}

// Search: 0, the full-width search, by default; 1 the selective one, which
// is stored, answered by get, chosen for the next search and named by about.
TEST_F(Commands, SearchIsStoredGotAndNamedByAbout) {
    expectall({
        {"get search", 1, "0"},
        {"set search 1", 1, "Search set to 1"},
        {"get search", 1, "1"},
        {"set search 2", 0, "Message search takes a number from 0 to 1; 2 is refused, and search stays 1"},
        {"set search x", 0, "Message search takes a whole number from 0 to 1; \"x\" is not one, and search stays 1"},
    });
    EXPECT_NE(readfile(env.settingsfile()).find("\nSearch=1\n"), std::string::npos);
    interfaceglobals.getmovehasrun = true;
    EXPECT_NE(run("about").reply.find("\nSearching selectively: "), std::string::npos);
    expectall({{"set search 0", 1, "Search set to 0"}});
    EXPECT_EQ(run("about").reply.find("Searching selectively"), std::string::npos);
    EXPECT_NE(readfile(env.settingsfile()).find("\nSearch=0\n"), std::string::npos);
}

// The result is the number of positions exactly that many plies deep. A line of play that ends
// earlier adds nothing, so a side without moves gives 0, as does a depth that is zero, negative,
// missing or not a number. In the last row black could also step from 18 to 22, so an answer of 2
// would mean that captures were not compulsory.
TEST_F(Commands, Perft) {
    expectall({
        {"perft " START " 1", 1, "Perft returned 7"},
        {"perft " START " 6", 1, "Perft returned 36768"},
        {"perft W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12 2", 1, "Perft returned 49"},
        {"perft " START " 0", 1, "Perft returned 0"},
        {"perft " START " -4", 1, "Perft returned 0"},
        {"perft " START " deep", 1, "Perft returned 0"},
        {"perft " START, 1, "Perft returned 0"},
        {"perft B:W:B1,2 5", 1, "Perft returned 0"},  // white has no pieces: no moves from ply 2
        {"perft W:W:B1 3", 1, "Perft returned 0"},
        {"perft B:W23:B18 1", 1, "Perft returned 1"},  // only the capture counts
    });
}

// Men and kings count together towards the twelve, as the row with thirteen kings shows. Both
// commands that take a position refuse it with result 0, but unlike an unknown command they write
// the reason into the reply.
TEST_F(Commands, ImpossibleMaterialIsRefused) {
    struct testcase {
        const char* command;
        const char* reply;
    };
    const testcase cases[] = {
        {"perft B:W21,22:B1,2,3,4,5,6,7,8,9,10,11,12,13 3",
         "impossible position: black has 13 pieces, at most 12 are possible"},
        {"perft W:W1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16:BK20 3",
         "impossible position: white has 16 pieces, at most 12 are possible"},
        {"staticevaluation W:WK1,K2,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,K13:B32",
         "impossible position: white has 13 pieces, at most 12 are possible"},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.command);
        const outcome o = run(c.command);
        EXPECT_EQ(o.result, 0);
        EXPECT_EQ(o.reply, c.reply);
    }
}

TEST_F(Commands, StaticEvaluation) {
    const outcome o = run("staticevaluation B:W17,21,26,K3:B6,10,14,K27");
    EXPECT_EQ(o.result, 1);
    const char* const lines[] = {"evaluation from point of view of side to move is:\nTotal:\t", "\nMaterial:\t",
                                 "\nMen:\t", "\nBack Rank:\t", "\nRunaway:\t", "\nCramp:\t", "\nHold:\t",
                                 "\nKing:\t", "\nSelftrap:\t", "\nKing-Man:\t", "\nCompensation:\t",
                                 "\nDatabase:\t0"};
    // Each search starts just behind the start of the previous label, so the labels must appear in
    // this order. The numbers between them are not compared, apart from the 0 on the database
    // line.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = o.reply.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << o.reply;
        at = found + 1;
    }
    // The same position turned half round with white to move: every line is
    // from the side to move's point of view, so the text is the same.
    EXPECT_EQ(run("staticevaluation W:W19,23,27,K6:B7,12,16,K30").reply, o.reply);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Commands made of the engine's own words, numbers at the edges of 32 and 64
// bits, position texts and noise, in random order and length. Each must
// answer 0 or 1 within the reply buffer, and the engine must go on answering.
TEST_F(Commands, RandomCommandTextsAreAnsweredSafely) {
    // The last entries aim at the word length limit: 300 characters is too long and 255 just fits.
    // Blanks, tabs and newlines are entries too, so separators also turn up where a word is
    // expected.
    const std::vector<std::string> words = {
        "name", "about", "help", "get", "set", "exit", "perft", "staticevaluation", "dbmbytes", "book",
        "allscores", "dbpath", "protocolversion", "gametype", "hashsize", "threads", "0", "1", "-1", "2147483647",
        "2147483648", "-2147483649", "99999999999999999999", "3", "B:W21-32:B1-12", "W:W18,K30:B1,2,K9",
        "B:W1,2,3,4,5,6,7,8,9,10,11,12,13:B20", "W:", ":", ",", "K", "B:WK:BK", "W:W0,33,-5:B",
        std::string(300, 'x'), std::string(255, '9'), "\t", "  ", "\n"};
    // The seed is fixed, so a failure comes back on the next run. How uniform_int_distribution
    // uses the generator is left to the standard library, so another library may produce other
    // commands.
    std::mt19937 rng(2026);
    for (int round = 0; round < 3000; ++round) {
        std::string command;
        const int length = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int w = 0; w < length; ++w) {
            if (w > 0) command += rng() % 8 == 0 ? "   " : " ";
            if (rng() % 10 == 0) {
                for (int c = std::uniform_int_distribution<int>(1, 12)(rng); c > 0; --c) {
                    // Gives character codes from 1 to 255. Zero is left out because the command is
                    // passed as a C string and would end there.
                    command += static_cast<char>(1 + rng() % 255);
                }
            } else {
                command += words[rng() % words.size()];
            }
        }
        // The table size and the initialisation allocate memory for real:
        // those commands have tests of their own.
        if (command.find("hashsize") != std::string::npos) continue;
        // Deep perft of an arbitrary position takes long; depth 3 at most.
        if (command.rfind("perft", 0) == 0 && command.find_first_of("456789", command.find_last_of(' ')) !=
                                                   std::string::npos) {
            // The check looks at the text after the last blank: a perft command ending in
            // 2147483647 is skipped for its 4, one ending in 3 is run.
            continue;
        }
        SCOPED_TRACE(command.substr(0, 80));
        // run() itself checks the guard bytes and the terminator, so only the result is left to
        // test. Settings changed in one round stay in force for the following ones.
        const outcome o = run(command);
        EXPECT_TRUE(o.result == 0 || o.result == 1);
    }
    // After all the noise a plain command must still get its normal answer.
    EXPECT_EQ(run("name").reply, "Vorn 1.88d");
}

}  // namespace
}  // namespace vorn
