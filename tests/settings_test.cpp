// The user settings: defaults, the per-user settings file and its failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hostenv.h"
#include "interface/commands.h"
#include "interface/settings.h"
#include "interface/state.h"

namespace vorn {
namespace {

using testing::childprocess;
using testing::hostenvironment;
using testing::readfile;
using testing::writefile;

// Runs text commands through the engine's command entry and compares the reply, the values held in
// interfaceglobals and the exact bytes of the settings file with each other. A hostenvironment is
// set up before the first command, because that command loads the store, creating the file when
// there is none. Where a file is planted first, the load reads it; where one is planted later, the
// loaded values stand until restart() drops them. Cases that loop count on a fresh hostenvironment
// beginning with nothing loaded. What went wrong in reading or writing is looked for in
// takependinglog() and settingsproblems().
const std::string DEFAULTFILE =
    "# Vorn settings\nHashsize=128\nDBcachesize=1536\nUse Book=3\nAll Scores=0\nDBpath=\nThreads=1\nEvaluation=0\nSearch=0\n"
    "Version=1.88d\n";

// The buffer starts as "(untouched)", so a command that writes no reply can be told from one that
// replies with an empty text. The engine's return code goes to result when the caller asks for it:
// 1 for a set that was stored, 0 for an unknown command or a set that could not be stored.
std::string command(const std::string& text, int* result = nullptr) {
    char reply[REPLYSIZE] = "(untouched)";
    const int r = enginecommandtext(text.c_str(), reply);
    if (result) *result = r;
    return reply;
}

bool logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// A later run of the library: the settings come from the store again.
void restart() {
    resetinterfacestate();
}

// Looks at interfaceglobals directly, because running even one command would load the store and
// create the file. The last check holds that reading the defaults alone leaves nothing on disk.
TEST(Settings, DefaultsBeforeTheFirstCommand) {
    hostenvironment env;
    const settings& s = interfaceglobals.values;
    EXPECT_EQ(s.hashsize, 128);
    EXPECT_EQ(s.dbcachesize, 1536);
    EXPECT_EQ(s.usebook, 3);
    EXPECT_EQ(s.allscores, 0);
    EXPECT_EQ(s.dbpath, "");
    EXPECT_FALSE(std::filesystem::exists(env.settingsfile()));
}

TEST(Settings, FirstCommandCreatesTheFileWithTheDefaults) {
    hostenvironment env;
    int result = -1;
    command("no such command", &result);  // any command loads the settings
    // result began at -1, so the 0 must have come from the engine: an unknown command fails, yet
    // it still loads the settings.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readfile(env.settingsfile()), DEFAULTFILE);
    EXPECT_TRUE(logged(takependinglog(), "created with the defaults"));
    // The folders and the file are the user's own.
    struct stat info {};
    ASSERT_EQ(stat(env.settingsfile().parent_path().c_str(), &info), 0);
    // The folder must have exactly 0700. For the file, only the group and other bits are held to
    // zero; the owner's bits are left open.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(env.settingsfile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST(Settings, HomeIsUsedWithoutConfigHome) {
    hostenvironment env;
    // The variable has to go before the first command, since that is when the path of the store
    // matters. The file then belongs below .config in the home folder.
    unsetenv("XDG_CONFIG_HOME");
    command("name");
    EXPECT_EQ(readfile(env.root() / "home/.config/Quellwright/Vorn/settings"), DEFAULTFILE);
}

TEST(Settings, ValueSetInOneProcessIsReadByTheNext) {
    hostenvironment env;
    // Separate processes share no memory, so the values can reach the reader only through the
    // file. The setter's answer is its three return codes joined, "111" when all three sets were
    // stored.
    childprocess setter([] {
        int r1 = 0, r2 = 0, r3 = 0;
        command("set book 0", &r1);
        command("set dbpath /data/my databases", &r2);
        command("set dbmbytes 64", &r3);
        return std::to_string(r1) + std::to_string(r2) + std::to_string(r3);
    });
    EXPECT_EQ(setter.answer(), "111");
    setter.release();
    childprocess reader([] {
        const std::string book = command("get book");
        const std::string path = command("get dbpath");
        // The cache size is taken from memory, which works only because the gets above have
        // already loaded the store in this process. It is set as dbmbytes but kept in the field
        // dbcachesize.
        return book + "|" + path + "|" + std::to_string(interfaceglobals.values.dbcachesize);
    });
    EXPECT_EQ(reader.answer(), "0|/data/my databases|64");
}

TEST(Settings, LoadsOnceOnly) {
    hostenvironment env;
    command("name");
    // The file changes behind settings that are already loaded: the first get still gives the
    // default 3, and the 1 is seen only after restart().
    writefile(env.settingsfile(), "Use Book=1\n");
    EXPECT_EQ(command("get book"), "3");
    restart();
    EXPECT_EQ(command("get book"), "1");
}

TEST(Settings, PartialFileGivesItsValuesAndTheDefaults) {
    hostenvironment env;
    // The doubled backslash in the file reads back as a single one, and the blanks at both ends of
    // the path belong to the value. The comment and the unknown name Other must neither stop the
    // load nor be lost.
    writefile(env.settingsfile(), "# kept\nAll Scores=1\nDBpath= spaced \\\\ path \nOther=kept too\n");
    command("name");
    const settings& s = interfaceglobals.values;
    EXPECT_EQ(s.allscores, 1);
    EXPECT_EQ(s.dbpath, " spaced \\ path ");
    EXPECT_EQ(s.hashsize, 128);
    EXPECT_EQ(s.usebook, 3);
    // Reading the store writes nothing.
    EXPECT_EQ(readfile(env.settingsfile()), "# kept\nAll Scores=1\nDBpath= spaced \\\\ path \nOther=kept too\n");
}

// A stored thread count from a machine with more processors (or a number no
// machine has) is used as far as this one goes, and stays stored as it was.
TEST(Settings, StoredThreadsAreClampedToThisMachine) {
    // 999 comes down to maxthreads(), while 0 and -4 come up to 1. The value 1 is already in range
    // and passes unchanged.
    const std::pair<const char*, int32_t> cases[] = {{"Threads=999\n", maxthreads()}, {"Threads=0\n", 1},
                                                     {"Threads=-4\n", 1}, {"Threads=1\n", 1}};
    for (const auto& [text, threads] : cases) {
        SCOPED_TRACE(text);
        hostenvironment env;
        writefile(env.settingsfile(), text);
        EXPECT_EQ(command("get threads"), std::to_string(threads));
        EXPECT_EQ(readfile(env.settingsfile()), text);
    }
}

// The version goes into the store with every change, never on a read.
TEST(Settings, VersionIsWrittenWithEveryChange) {
    hostenvironment env;
    writefile(env.settingsfile(), "Version=0.1\nHashsize=64\n");
    command("name");
    EXPECT_EQ(readfile(env.settingsfile()), "Version=0.1\nHashsize=64\n");
    EXPECT_EQ(interfaceglobals.values.hashsize, 64);
    EXPECT_EQ(interfaceglobals.tableentries, 64 * TABLEENTRIESPERMB);  // the size the next start allocates
    command("set book 1");
    // Version is replaced where it stood, and Use Book, which the file lacked, goes to the end.
    // Settings that are merely at their defaults are not added, unlike in a file created from
    // nothing.
    EXPECT_EQ(readfile(env.settingsfile()), "Version=1.88d\nHashsize=64\nUse Book=1\n");
}

// A damaged line costs only itself: every line that reads keeps its value,
// the damage is told once, the file stays as it is until a setting changes;
// then it is written without the damaged lines, and the file as it was is
// kept beside it first.
TEST(Settings, DamagedLinesLoseOnlyThemselves) {
    struct testcase {
        const char* name;
        // A std::string, not a char pointer, because one case holds a zero byte that would end a C
        // string early.
        std::string content;
        const char* logpart;
        std::string after;  // the file once a setting is changed
    };
    const std::string five = "Hashsize=64\nDBcachesize=100\nUse Book=1\nAll Scores=1\nDBpath=/db\n";
    const testcase cases[] = {
        {"line without a name", "Hashsize=64\nthis is no setting\nDBcachesize=100\nUse Book=1\nAll Scores=1\nDBpath=/db\n",
         "line 2 is not of the form name=value and left out", five + "Threads=1\nVersion=1.88d\n"},
        {"empty name", five + "=5\n", "line 6 is not", five + "Threads=1\nVersion=1.88d\n"},
        {"zero byte", five + std::string("Other=a\0b\n", 10), "line 6 is not", five + "Threads=1\nVersion=1.88d\n"},
        {"binary", five + std::string("\x7f" "ELF\x01\x02\x03\xff\xfe\n", 10), "line 6 is not",
         five + "Threads=1\nVersion=1.88d\n"},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.name);
        hostenvironment env;
        writefile(env.settingsfile(), c.content);
        command("name");
        const settings& s = interfaceglobals.values;
        EXPECT_EQ(s.hashsize, 64);
        EXPECT_EQ(s.dbcachesize, 100);
        EXPECT_EQ(s.usebook, 1);
        EXPECT_EQ(s.allscores, 1);
        EXPECT_EQ(s.dbpath, "/db");
        // A second command, so that the count of 1 below shows the damage is logged at the load
        // and not again with later commands.
        command("get book");
        const std::vector<std::string> lines = takependinglog();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.logpart) != std::string::npos; }),
                  1);
        ASSERT_EQ(settingsproblems().size(), 1u);
        EXPECT_NE(settingsproblems()[0].find(c.logpart), std::string::npos);
        EXPECT_EQ(readfile(env.settingsfile()), c.content);
        EXPECT_FALSE(std::filesystem::exists(env.settingsfile().string() + ".damaged"));
        // Threads is already 1 by default, but a set still writes the store. That write adds
        // Threads and Version, drops the damaged line and leaves the old bytes in the .damaged
        // copy.
        command("set threads 1");
        EXPECT_EQ(readfile(env.settingsfile()), c.after);
        EXPECT_EQ(readfile(env.settingsfile().string() + ".damaged"), c.content);
    }
}

// A file that is no settings file at all gives the defaults, and is kept
// whole beside the new one.
TEST(Settings, DamagedFileGivesTheDefaultsAndIsKept) {
    hostenvironment env;
    // The first line would be a good entry by itself, but the file is too long and is refused as a
    // whole, so hashsize is 128 and not 64.
    const std::string oversized = "Hashsize=64\n" + std::string(70000, '#');
    writefile(env.settingsfile(), oversized);
    EXPECT_EQ(command("get hashsize"), "128");
    EXPECT_TRUE(logged(takependinglog(), "is damaged"));
    EXPECT_EQ(readfile(env.settingsfile()), oversized);
    command("set book 1");
    // The new file holds the heading, the changed setting and the version only; the other defaults
    // are not written out.
    EXPECT_EQ(readfile(env.settingsfile()), "# Vorn settings\nUse Book=1\nVersion=1.88d\n");
    EXPECT_EQ(readfile(env.settingsfile().string() + ".damaged"), oversized);
}

TEST(Settings, UnusableValueKeepsItsDefault) {
    struct testcase {
        const char* line;
        const char* logpart;
    };
    const testcase cases[] = {
        {"Hashsize=lots", "Hashsize is not a 32-bit number"},
        {"Hashsize=64MB", "Hashsize is not a 32-bit number"},
        {"Hashsize=", "Hashsize is not a 32-bit number"},
        {"Hashsize=4294967296", "Hashsize is not a 32-bit number"},
        {"Hashsize=64x", "Hashsize is not a 32-bit number"},
        {"Hashsize=0", "the stored Hashsize 0 is outside 1..16384; 1 is used"},
        {"All Scores=7", "the stored All Scores 7 is outside 0..1; the default 0 is used"},
        {"Evaluation=-1", "the stored Evaluation -1 is outside 0..1; the default 0 is used"},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.line);
        hostenvironment env;
        writefile(env.settingsfile(), std::string(c.line) + "\nUse Book=2\n");
        // 0 is a number, so it is clamped to the row's low end, 1. The texts that are no 32-bit
        // number, 4294967296 among them, are not clamped but give the default 128.
        const std::string expected = std::string(c.line) == "Hashsize=0" ? "1" : "128";
        EXPECT_EQ(command("get hashsize"), expected);
        EXPECT_EQ(command("get allscores"), "0");
        EXPECT_EQ(command("get evaluation"), "0");
        EXPECT_EQ(command("get book"), "2");
        EXPECT_TRUE(logged(takependinglog(), c.logpart));
        // One bad line makes exactly one problem, and the Use Book line after it is still read as
        // 2.
        ASSERT_EQ(settingsproblems().size(), 1u);
        EXPECT_NE(settingsproblems()[0].find(c.logpart), std::string::npos) << settingsproblems()[0];
        EXPECT_EQ(readfile(env.settingsfile()), std::string(c.line) + "\nUse Book=2\n");
    }
    // A path too long for the setting is not cut short.
    hostenvironment env;
    // The slash and 255 letters make 256 characters, one more than the setting takes. The default,
    // an empty path, is used, since a shortened path would name a different folder.
    writefile(env.settingsfile(), "DBpath=/" + std::string(255, 'p') + "\nUse Book=2\n");
    EXPECT_EQ(command("get dbpath"), "");
    EXPECT_EQ(command("get book"), "2");
    EXPECT_TRUE(logged(takependinglog(), "longer than 255 characters"));
}

// Numbers at the limits of 32 bits are read, and clamped into their rows.
TEST(Settings, NumbersAtTheLimitsOf32Bits) {
    hostenvironment env;
    writefile(env.settingsfile(), "Hashsize=-2147483648\nDBcachesize=2147483647\nUse Book=2147483647\n");
    command("name");
    EXPECT_EQ(interfaceglobals.values.hashsize, 1);
    EXPECT_EQ(interfaceglobals.values.dbcachesize, 16384);
    EXPECT_EQ(interfaceglobals.values.usebook, 3);
    // Each of the three clamped values is reported as a problem of its own.
    EXPECT_EQ(settingsproblems().size(), 3u);
}

TEST(Settings, PathsWithAnyCharacterSurviveTheFile) {
    const std::string paths[] = {"C:\\engines\\db", "two\nlines", "carriage\rreturn", "trailing\\", "a=b#c", " "};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        hostenvironment env;
        int result = 0;
        command("set dbpath " + path, &result);
        EXPECT_EQ(result, 1);
        // Without this the get would answer from memory and prove nothing about how the path was
        // written and read.
        restart();
        EXPECT_EQ(command("get dbpath"), path);
        EXPECT_TRUE(takependinglog().empty());
    }
}

TEST(Settings, UnreadableFileGivesTheDefaultsAndTheStoreCannotBeWritten) {
    hostenvironment env;
    std::filesystem::create_directories(env.settingsfile());  // a folder where the file belongs
    EXPECT_EQ(command("get book"), "3");
    EXPECT_TRUE(logged(takependinglog(), "cannot read"));
    int result = 1;
    EXPECT_EQ(command("set book 0", &result), "Message Cannot access registry!");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(command("get book"), "0");  // the change is kept in memory
}

TEST(Settings, StoreThatCannotBeCreated) {
    hostenvironment env;
    // A plain file stands where a parent folder of the store belongs, so the folder cannot be
    // made. The defaults still serve, and a set fails with 0 but keeps its value in memory.
    writefile(env.root() / "config/Quellwright", "a file, not a folder");
    EXPECT_EQ(command("get hashsize"), "128");
    EXPECT_TRUE(logged(takependinglog(), "cannot create the folder"));
    int result = 1;
    EXPECT_EQ(command("set hashsize 64", &result), "Message Cannot access registry!");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(command("get hashsize"), "64");
}

TEST(Settings, WritesLeaveNoTemporaryFiles) {
    hostenvironment env;
    for (int i = 0; i < 5; ++i) command("set dbmbytes " + std::to_string(100 + i));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(env.settingsfile().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    // The whole listing is compared, so a leftover from any of the five writes would fail here,
    // whatever its name.
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
    restart();
    EXPECT_EQ(command("get dbmbytes"), "104");
}

TEST(Settings, SetAfterTheFileWasDamagedReplacesIt) {
    hostenvironment env;
    command("name");
    // The damage comes after the load, so the set meets a bad line it has not seen before. The
    // empty log after restart() shows that the line did not survive the write.
    writefile(env.settingsfile(), "garbage\n");
    command("set allscores 1");
    restart();
    EXPECT_EQ(command("get allscores"), "1");
    EXPECT_TRUE(takependinglog().empty());
}

}  // namespace
}  // namespace vorn
