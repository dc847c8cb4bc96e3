// The weights file: written and read back as the same table; a missing,
// short or damaged file is refused with a log line that says why, and the
// hand-tuned evaluation stays in use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eval/learned/learnedeval.h"
#include "eval/learned/weightsfile.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class LearnedWeights : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-weights-XXXXXX").string();
        root = mkdtemp(pattern.data());
        fs::create_directories(root / "engines");
        table.assign(learned::WEIGHTCOUNT, learned::weightpair{0, 0});
        table[7] = {12, -40};
        table[learned::TEMPOINDEX] = {20, 8};
    }
    void TearDown() override {
        resetevaluationchoice();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path file() const { return root / learned::WEIGHTSFILE; }
    void writebytes(const std::vector<uint8_t>& bytes) const {
        std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    }
    // Loads from root and returns the one log line.
    std::string load(bool expected) {
        std::vector<std::string> lines;
        EXPECT_EQ(loadlearnedweights({file().string()}, [&](const char* t) { lines.emplace_back(t); }), expected);
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? "" : lines[0];
    }
    fs::path root;
    learned::weighttable table;
};

TEST_F(LearnedWeights, AWrittenTableReadsBack) {
    ASSERT_TRUE(learned::writeweightsfile(file().string(), table));
    EXPECT_EQ(fs::file_size(file()), learned::WEIGHTSHEADER + 2 * learned::WEIGHTSENTRY + learned::WEIGHTSTRAILER);
    EXPECT_EQ(load(true), "learned evaluation: weights from " + file().string());
    EXPECT_EQ(chooseevaluation(1), 1);
    EXPECT_EQ(evalchoice.table[7].opening, 12);
    EXPECT_EQ(evalchoice.table[7].ending, -40);
    EXPECT_EQ(evalchoice.table[learned::TEMPOINDEX].opening, 20);
}

TEST_F(LearnedWeights, AWriteReplacesTheFileWholeAndLeavesNoTemporary) {
    writebytes(std::vector<uint8_t>(3, 0xff));
    ASSERT_TRUE(learned::writeweightsfile(file().string(), table));
    EXPECT_FALSE(fs::exists(file().string() + ".part"));
    EXPECT_EQ(load(true), "learned evaluation: weights from " + file().string());
    // A folder that does not exist takes no file, and no temporary is left.
    const fs::path nowhere = root / "missing" / "learned.bin";
    EXPECT_FALSE(learned::writeweightsfile(nowhere.string(), table));
    EXPECT_FALSE(fs::exists(nowhere.string() + ".part"));
}

TEST_F(LearnedWeights, AMissingFileFallsBack) {
    const std::string line = load(false);
    EXPECT_NE(line.find("missing"), std::string::npos) << line;
    EXPECT_NE(line.find("the hand-tuned evaluation is used"), std::string::npos) << line;
    EXPECT_EQ(chooseevaluation(1), 0);
}

TEST_F(LearnedWeights, AShortFileFallsBack) {
    std::vector<uint8_t> bytes = learned::weightsbytes(table);
    bytes.resize(bytes.size() - 5);
    writebytes(bytes);
    const std::string line = load(false);
    EXPECT_EQ(line.rfind("learned evaluation: the weights file " + file().string() + " is short", 0), 0u) << line;
    EXPECT_EQ(chooseevaluation(1), 0);
    writebytes({'V', 'O', 'R'});
    EXPECT_NE(load(false).find("short (3 bytes)"), std::string::npos);
}

TEST_F(LearnedWeights, ADamagedFileFallsBackWithTheReason) {
    std::vector<uint8_t> bytes = learned::weightsbytes(table);
    bytes[learned::WEIGHTSHEADER + 5] ^= 0x10;  // a weight of the first entry
    writebytes(bytes);
    std::string line = load(false);
    EXPECT_NE(line.find("damaged: the checksum does not match"), std::string::npos) << line;
    EXPECT_NE(line.find("the hand-tuned evaluation is used"), std::string::npos) << line;
    EXPECT_EQ(chooseevaluation(1), 0);

    bytes = learned::weightsbytes(table);
    bytes[0] = 'X';
    writebytes(bytes);
    EXPECT_NE(load(false).find("not a weights file"), std::string::npos);
}

// A file of the earlier layout (five regions, version 1) holds a checksum
// that matches: its header is what tells it apart.
TEST_F(LearnedWeights, AFileOfAnotherLayoutFallsBack) {
    for (const auto& [offset, value] : {std::pair<size_t, uint32_t>{8, 1}, {12, 1953803}}) {
        std::vector<uint8_t> bytes = learned::weightsbytes(table);
        for (size_t k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(value >> (8 * k));
        const uint32_t sum = learned::weightschecksum(bytes.data(), bytes.size() - 4);
        for (size_t k = 0; k < 4; ++k) bytes[bytes.size() - 4 + k] = static_cast<uint8_t>(sum >> (8 * k));
        writebytes(bytes);
        const std::string line = load(false);
        EXPECT_NE(line.find("of another version or layout"), std::string::npos) << line;
        EXPECT_EQ(chooseevaluation(1), 0);
    }
}

// The bytes of a file of the nine windows alone (version 2) for the first
// weights of table, as that layout wrote them.
std::vector<uint8_t> windowsbytes(const learned::weighttable& table) {
    std::vector<uint8_t> bytes = learned::weightsbytes(table);
    for (const auto& [offset, value] : {std::pair<size_t, uint32_t>{8, learned::WINDOWSVERSION},
                                        {12, learned::WINDOWCOUNT}}) {
        for (size_t k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    const uint32_t sum = learned::weightschecksum(bytes.data(), bytes.size() - 4);
    for (size_t k = 0; k < 4; ++k) bytes[bytes.size() - 4 + k] = static_cast<uint8_t>(sum >> (8 * k));
    return bytes;
}

// A file of the nine windows alone loads as this layout with the
// whole-board tables at zero, so it values every position as it did; an
// entry past its layout's weights is damage.
TEST_F(LearnedWeights, AFileOfTheWindowsAloneLoadsWithTheWholeBoardTablesAtZero) {
    writebytes(windowsbytes(table));
    EXPECT_NE(load(true).find("weights from"), std::string::npos);
    ASSERT_EQ(chooseevaluation(1), 1);
    EXPECT_EQ(evalchoice.table.size(), learned::WEIGHTCOUNT);
    for (uint32_t i = 0; i < learned::WEIGHTCOUNT; ++i) {
        ASSERT_EQ(evalchoice.table[i].opening, table[i].opening) << i;
        ASSERT_EQ(evalchoice.table[i].ending, table[i].ending) << i;
    }
    std::vector<uint8_t> damaged = windowsbytes(table);
    damaged[learned::WEIGHTSHEADER + 4] ^= 1;
    writebytes(damaged);
    EXPECT_NE(load(false).find("the checksum does not match"), std::string::npos);
    learned::weighttable beyond = table;
    beyond[learned::RACEBASE] = {4, 4};
    writebytes(windowsbytes(beyond));
    EXPECT_NE(load(false).find("out of order"), std::string::npos);
    EXPECT_EQ(chooseevaluation(1), 0);
}

TEST_F(LearnedWeights, EntriesOutOfOrderAreRefused) {
    std::vector<uint8_t> bytes = learned::weightsbytes(table);
    // Swap the two entries' indexes, then mend the checksum: the order is
    // what is wrong.
    for (size_t k = 0; k < 4; ++k) std::swap(bytes[learned::WEIGHTSHEADER + k], bytes[learned::WEIGHTSHEADER + 8 + k]);
    const uint32_t sum = learned::weightschecksum(bytes.data(), bytes.size() - 4);
    for (size_t k = 0; k < 4; ++k) bytes[bytes.size() - 4 + k] = static_cast<uint8_t>(sum >> (8 * k));
    learned::weighttable read;
    std::string why;
    EXPECT_FALSE(learned::readweights(bytes.data(), bytes.size(), read, why));
    EXPECT_TRUE(read.empty());
    EXPECT_NE(why.find("out of order"), std::string::npos) << why;
}

}  // namespace
}  // namespace vorn
