// The databases through the engine's commands: "about" and "get dbmbytes"
// report what was found, "staticevaluation" shows the lookup's code, "exit"
// releases everything and a later initialisation reads the files again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/databases.h"
#include "db/lookup.h"
#include "dbtestset.h"
#include "hostenv.h"
#include "interface/commands.h"
#include "interface/hostboard.h"
#include "interface/init.h"
#include "interface/state.h"

namespace vorn {
namespace {

std::string command(const std::string& text, int expected = 1) {
    char reply[REPLYSIZE] = "";
    EXPECT_EQ(enginecommandtext(text.c_str(), reply), expected) << text;
    return reply;
}

class DatabaseCommands : public ::testing::Test {
protected:
    DatabaseCommands() {
        const interfacehooks engine = connectedhooks();
        hooks.dbinit = engine.dbinit;
        hooks.dbfree = engine.dbfree;
        hooks.dbleave = engine.dbleave;
        hooks.dbcachemb = engine.dbcachemb;
        hooks.dbdetails = engine.dbdetails;
        hooks.allocatetable = [](uint64_t entries) { return entries; };
        folder = env.root() / "databases";
        testing::writetestset(folder);
    }
    ~DatabaseCommands() override { dbfree(); }

    testing::hostenvironment env;
    std::filesystem::path folder;
};

// A position of the 2-king against 2-king slice and its value code.
position kingsposition(uint32_t index, int& value) {
    const testing::testslice s = testing::testsetslices()[2][0];
    position p{};
    EXPECT_TRUE(positionfromindex(s.key, index, p));
    value = s.digit(index) + 1;
    return p;
}

TEST_F(DatabaseCommands, AboutDbmbytesStaticevaluationAndExit) {
    command("set dbpath " + folder.string());
    EXPECT_EQ(command("initvorn"), "vorn is initialized");
    EXPECT_EQ(database.maxpieces, 4);
    // get answers the setting; the about text the cache in use.
    EXPECT_EQ(command("get dbmbytes"), "1536");

    interfaceglobals.getmovehasrun = true;
    const std::string about = command("about");
    const std::string f = folder.string() + "/";
    EXPECT_NE(about.find("\n\nUsing 1 MB for database cache\n"), std::string::npos) << about;
    EXPECT_NE(about.find("\n\nUsing 4-piece databases\nDatabase Details:\n" + f + "db2.idx\n" + f + "db3.idx\n" + f +
                         "db4.idx\n"),
              std::string::npos)
        << about;

    int value = 0;
    const position p = kingsposition(12345, value);
    const std::string evaluation = command("staticevaluation " + positiontext(p));
    EXPECT_NE(evaluation.find("\nDatabase:\t" + std::to_string(value)), std::string::npos) << evaluation;

    EXPECT_EQ(command("exit"), "exit!");
    EXPECT_NE(command("about").find("\n\nUsing 0 MB for database cache\n"), std::string::npos);
    EXPECT_EQ(database.maxpieces, 0);
    EXPECT_EQ(dblookup(p, 0, countpieces(p)), DB_UNKNOWN);

    // A later call initialises again and finds the same files.
    EXPECT_EQ(command("initvorn"), "vorn is initialized");
    EXPECT_NE(command("about").find("\n\nUsing 1 MB for database cache\n"), std::string::npos);
    EXPECT_EQ(dblookup(p, 0, countpieces(p)), value);
    EXPECT_EQ(dblookup(mirrored(p), 1, countpieces(mirrored(p))), value);
}

TEST_F(DatabaseCommands, ACacheSettingOf2048MBAndMoreIsKeptIn64Bits) {
    // Only the 7- and 8-piece databases size the cache from the setting; a
    // block file of one split makes this an 8-piece set.
    testing::writedbfile(folder / "db8_4040.cpr", std::vector<uint8_t>(DBBLOCKSIZE, 81));
    command("set dbpath " + folder.string());
    command("set dbmbytes 3000");
    EXPECT_EQ(command("initvorn"), "vorn is initialized");
    EXPECT_EQ(database.maxpieces, 8);
    EXPECT_EQ(command("get dbmbytes"), "3000");
    command("exit");
}

TEST_F(DatabaseCommands, TheEndOfTheProcessLeavesTheDatabasesToTheSystem) {
    command("set dbpath " + folder.string());
    command("initvorn");
    ASSERT_EQ(database.maxpieces, 4);
    // As the library entry does at the end of the process: the lock is not
    // taken (a thread stopped inside a lookup may hold it).
    database.lock.enter();
    platform::setprocessexiting(true);
    unloadengine(true);
    platform::setprocessexiting(false);
    database.lock.leave();
    EXPECT_EQ(database.maxpieces, 0);
    EXPECT_EQ(dbcachemb(), 0);
}

}  // namespace
}  // namespace vorn
