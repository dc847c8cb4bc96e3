// The settings table's rows and helpers, and the text format of the
// settings file, without a store.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "interface/settings.h"
#include "interface/settingtable.h"
#include "platform/settingsfile.h"

namespace vorn {
namespace {

// Every row is whole: a name and store key of its own, a default within its
// range, a field of its kind.
TEST(SettingTable, EveryRowIsWhole) {
    std::set<std::string> names, keys;
    const settings defaults = defaultsettings();
    for (const settingrow& row : settingrows()) {
        SCOPED_TRACE(row.name);
        // insert reports false for a value already in the set, so two rows with the same name or
        // the same store key fail here.
        EXPECT_TRUE(names.insert(row.name).second);
        EXPECT_TRUE(keys.insert(row.storekey).second);
        // Addresses are compared: a lookup must lead to this very row of the table, not to an
        // equal copy or an earlier row.
        EXPECT_EQ(findsetting(row.name), &row);
        EXPECT_EQ(findstoredsetting(row.storekey), &row);
        EXPECT_LE(row.low, row.high);
        if (row.kind == settingkind::number) {
            // Asserted, not just expected, because the member pointer is used below and following
            // a null one is undefined.
            ASSERT_NE(row.number, nullptr);
            EXPECT_GE(row.defaultnumber, row.low);
            // The upper end comes from settinghigh() and not from row.high, because for some rows
            // it depends on the machine: threads goes up to maxthreads().
            EXPECT_LE(row.defaultnumber, settinghigh(row));
            EXPECT_EQ(defaults.*row.number, row.defaultnumber);
        } else {
            ASSERT_NE(row.text, nullptr);
            EXPECT_EQ(defaults.*row.text, row.defaulttext);
        }
    }
    // Names and store keys are looked up apart and by exact case: "Hashsize" is a store key only,
    // "hashsize" a name only.
    EXPECT_EQ(findsetting("Hashsize"), nullptr);  // names are lower case
    EXPECT_EQ(findstoredsetting("hashsize"), nullptr);
}

TEST(SettingTable, NumbersAreWholeDecimalsAndNothingElse) {
    struct testcase {
        const char* word;
        bool number;
        int64_t value;
    };
    // "0012" is 12, as a leading zero does not mean octal. A number too long for 64 bits still
    // counts as a number and stops at INT64_MAX, which leaves it to the row's range to clamp or
    // refuse it.
    const testcase cases[] = {
        {"0", true, 0},       {"+7", true, 7},      {"-12", true, -12},
        {"0012", true, 12},   {"99999999999999999999", true, INT64_MAX},
        {"", false, 0},       {"+", false, 0},      {"-", false, 0},
        {"abc", false, 0},    {"64x", false, 0},    {"1.5", false, 0},
        {" 5", false, 0},     {"5 ", false, 0},     {"0x10", false, 0},
        {"--1", false, 0},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.word);
        int64_t value = -99;
        EXPECT_EQ(readsettingnumber(c.word, value), c.number);
        if (c.number) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// A row that clamps takes the nearest end of its range; one that refuses
// takes nothing outside it.
TEST(SettingTable, OutOfRangeIsClampedOrRefusedAsTheRowSays) {
    struct testcase {
        const char* name;
        int64_t asked;
        bool taken;
        int32_t value;
    };
    // With book's range 0 to 3, asking for 4 gives 3, while allscores 2 is refused. 1LL << 40 has
    // only zeros in its low 32 bits: narrowed before the range check it would become 0 and end as
    // 1, so the clamp to 16384 must work on the 64-bit number.
    const testcase cases[] = {
        {"book", -1, true, 0},        {"book", 3, true, 3},          {"book", 4, true, 3},
        {"hashsize", 0, true, 1},     {"hashsize", 1LL << 40, true, 16384},
        {"dbmbytes", 16385, true, 16384},
        {"allscores", 1, true, 1},    {"allscores", 2, false, 0},    {"allscores", -1, false, 0},
        {"evaluation", 0, true, 0},   {"evaluation", 5, false, 0},
        {"threads", 0, true, 1},      {"threads", 1000, true, maxthreads()},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.asked));
        const settingrow* row = findsetting(c.name);
        ASSERT_NE(row, nullptr);
        int32_t value = -99;
        EXPECT_EQ(fitsetting(*row, c.asked, value), c.taken);
        // After a refusal the value is not looked at, so callers should go by the returned bool.
        if (c.taken) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(SettingsFile, LinesReadAndWriteBack) {
    // Seven lines, with the blank one counted. In the file the path is C:\\db\nx with its escapes
    // written out, which reads as C:\db, a line break and x. Only the first equals sign divides a
    // line, so Other has the value a=b.
    const std::string text = "# comment\n\nHashsize=64\r\nDBpath=C:\\\\db\\nx\nno equals\n=5\nOther=a=b\n";
    std::vector<platform::settingsline> lines;
    std::string problem;
    ASSERT_TRUE(platform::parsesettings(text, lines, problem));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].raw, "# comment");
    EXPECT_TRUE(lines[2].isentry);
    EXPECT_EQ(lines[2].value, "64");  // the carriage return of the line end goes
    EXPECT_EQ(lines[3].value, "C:\\db\nx");
    EXPECT_TRUE(lines[4].damaged);
    EXPECT_TRUE(lines[5].damaged);
    EXPECT_EQ(lines[6].name, "Other");
    EXPECT_EQ(lines[6].value, "a=b");
    EXPECT_EQ(lines[4].number, 5);

    // Written back: the damaged lines left out, the rest as it was.
    platform::putsetting(lines, "Hashsize", "128");
    platform::putsetting(lines, "Use Book", "2");
    EXPECT_EQ(platform::rendersettings(lines),
              "# comment\n\nHashsize=128\nDBpath=C:\\\\db\\nx\nOther=a=b\nUse Book=2\n");
    ASSERT_NE(platform::findsettingline(lines, "Use Book"), nullptr);
    EXPECT_EQ(platform::findsettingline(lines, "Threads"), nullptr);

    // One character above the limit is enough for the whole text to be refused, with the reason in
    // problem.
    EXPECT_FALSE(platform::parsesettings(std::string(platform::SETTINGSFILEMAX + 1, '#'), lines, problem));
    EXPECT_NE(problem.find("larger than"), std::string::npos);
}

TEST(SettingsFile, ValuesWithAnyCharacterSurviveTheRoundTrip) {
    // "a\\nb" is a backslash followed by an n and must not come back as a line break, so
    // backslashes need escaping as well as line ends.
    for (const std::string value : {"", "\\", "a\\nb", "two\nlines", "cr\rlf", "trailing\\", "\\\\n", "= # ;"}) {
        SCOPED_TRACE(value);
        std::vector<platform::settingsline> lines;
        platform::putsetting(lines, "DBpath", value);
        std::vector<platform::settingsline> again;
        std::string problem;
        ASSERT_TRUE(platform::parsesettings(platform::rendersettings(lines), again, problem));
        // An unescaped line break would split the value over two lines, and the count would be 2.
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].value, value);
    }
}

TEST(SettingsFile, NumbersAreSigned32Bit) {
    // Stricter than readsettingnumber(): a plus sign is refused, and so is a number beyond 32
    // bits, which is not brought to the nearest limit. 2147483647 is taken and 2147483648 is not.
    // The eleven digits of "00000000001" are refused although their value is 1.
    const std::pair<const char*, bool> cases[] = {
        {"0", true},    {"-2147483648", true}, {"2147483647", true}, {"2147483648", false}, {"-2147483649", false},
        {"", false},    {"-", false},          {"+5", false},        {"5x", false},         {"00000000001", false},
    };
    for (const auto& [text, good] : cases) {
        SCOPED_TRACE(text);
        int32_t number = 0;
        EXPECT_EQ(platform::parsesettingnumber(text, number), good);
    }
}

}  // namespace
}  // namespace vorn
