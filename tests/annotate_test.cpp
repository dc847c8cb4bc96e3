// vorn annotate on a short game with a known blunder: Black's 4-8 lets
// White give one man with 22-17 and take two with 25x4, crowning. The move
// gets '?', the engine's better move opens a side line, every move has its
// value, and an interrupted run goes on from its state file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/moves.h"
#include "game/pdn.h"
#include "game/record.h"
#include "tests/runprogram.h"

namespace vorn {
namespace {

constexpr char BLUNDERGAME[] =
    "[Event \"a two for one\"]\n[Black \"A\"]\n[White \"B\"]\n[Result \"0-1\"]\n\n"
    "1. 11-16 24-20 2. 9-13 20x11 3. 8x15 27-24 4. 4-8 22-17 5. 13x22 25x4 0-1\n";
constexpr size_t BLUNDERPLY = 6;  // 4. 4-8

class Annotate : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("vorn_annotate_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        input = folder / "game.pdn";
        std::ofstream(input) << BLUNDERGAME;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string readfile(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder, input;
};

TEST_F(Annotate, TheBlunderGetsItsMarkAndTheEnginesLine) {
    const std::filesystem::path output = folder / "out.pdn";
    const testing::programoutput r =
        testing::runvorn("annotate " + input.string() + " --time 0.05 --threads 1 --out " + output.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("game 1 (a two for one: A - B): 10 plies; Black 1 mistake: 4. 4-8? ("), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("White no mistakes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("annotate [###"), std::string::npos) << r.out;  // the progress bar
    EXPECT_FALSE(std::filesystem::exists(output.string() + ".part"));
    EXPECT_FALSE(std::filesystem::exists(output.string() + ".state"));

    // What it wrote reads back, the game's own tags and moves kept.
    const std::string text = readfile(output);
    const std::vector<pdnrecord> games = readpdn(text);
    ASSERT_EQ(games.size(), 1u) << text;
    const pdnrecord& g = games[0];
    ASSERT_TRUE(g.sound) << text;
    EXPECT_EQ(tagvalue(g, "Event"), "a two for one");
    EXPECT_EQ(tagvalue(g, "Annotator"), "Vorn");
    EXPECT_EQ(recordresult(g), "0-1");
    ASSERT_EQ(g.moves.size(), 10u);
    ASSERT_EQ(g.line.comments.size(), 1u) << text;
    EXPECT_EQ(g.line.comments[0].rfind("Vorn, 0.05 s a position: Black 1 mistake: 4. 4-8? (", 0), 0u) << text;
    // The value of the move played in men, and the engine's choice, once.
    EXPECT_NE(g.line.comments[0].find(" was better); White no mistakes"), std::string::npos) << text;

    position p = g.first;
    for (size_t i = 0; i < g.moves.size(); ++i) {
        const pdnmove& m = g.line.moves[i];
        // The value for the side that moved, first of the move's comments.
        ASSERT_FALSE(m.comments.empty()) << i;
        EXPECT_NE(m.comments[0].find_first_of("0123456789"), std::string::npos) << m.comments[0];
        if (i == BLUNDERPLY) {
            EXPECT_EQ(recordtext(p, m.m), "4-8");
            EXPECT_EQ(m.mark, "?") << text;
            ASSERT_EQ(m.variations.size(), 1u) << text;
            const pdnline& side = m.variations[0];
            ASSERT_FALSE(side.moves.empty());
            EXPECT_FALSE(side.moves[0].m == m.m);
            // The better move keeps the game about level; 4-8 loses a man.
            ASSERT_FALSE(side.moves[0].comments.empty());
            EXPECT_GT(std::stoi(side.moves[0].comments[0]), std::stoi(m.comments[0]) + 100) << text;
            EXPECT_NE(r.out.find("; " + recordtext(p, side.moves[0].m) + " was better)"), std::string::npos) << r.out;
        } else if (p.color == WHITE) {
            EXPECT_EQ(m.mark, "") << i << "\n" << text;
        }
        makemove(p, m.m);
    }

    // vorn pdn reads it as a sound game.
    const testing::programoutput check = testing::runvorn("pdn " + output.string());
    EXPECT_EQ(check.status, 0) << check.out;
}

// The state file's header: the format, the input's FNV-1a hash and size,
// the time a position.
std::string stateheader(const std::string& text, const char* seconds) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char header[160];
    std::snprintf(header, sizeof header, "vorn annotate state 1 %016" PRIx64 " %zu %s", h, text.size(), seconds);
    return header;
}

TEST_F(Annotate, AnInterruptedRunGoesOnFromItsState) {
    const std::filesystem::path output = folder / "game-annotated.pdn";
    // An earlier run searched the first two positions, and was stopped in
    // the middle of a line.
    std::ofstream(output.string() + ".state") << stateheader(BLUNDERGAME, "0.05") << "\n"
                                              << "0 0 0 11-15\n0 1 555\n0 2 17 1";
    const testing::programoutput r = testing::runvorn("annotate " + input.string() + " --time 0.05");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("resuming: 2 of 11 positions searched before"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", 9 positions searched in "), std::string::npos) << r.out;
    const std::vector<pdnrecord> games = readpdn(readfile(output));
    ASSERT_EQ(games.size(), 1u);
    // The first move's value is the one the state file gives the position
    // after it, for the side that moved.
    ASSERT_FALSE(games[0].line.moves.empty());
    ASSERT_FALSE(games[0].line.moves[0].comments.empty());
    EXPECT_EQ(games[0].line.moves[0].comments[0], "-555");
    EXPECT_FALSE(std::filesystem::exists(output.string() + ".state"));

    // A state file of another input is set aside.
    std::ofstream(output.string() + ".state") << stateheader("other", "0.05") << "\n0 1 555\n";
    const testing::programoutput again = testing::runvorn("annotate " + input.string() + " --time 0.05");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("is of another file or time"), std::string::npos) << again.out;
    EXPECT_NE(readfile(output).find("11-16 {"), std::string::npos);
    EXPECT_EQ(readfile(output).find("{-555}"), std::string::npos);

    // So is one of the same input searched with the stored evaluation when
    // --eval chooses one.
    std::ofstream(output.string() + ".state") << stateheader(BLUNDERGAME, "0.05") << "\n0 1 555\n";
    const testing::programoutput chosen = testing::runvorn("annotate " + input.string() + " --time 0.05 --eval 0");
    ASSERT_EQ(chosen.status, 0) << chosen.out;
    EXPECT_NE(chosen.out.find("is of another file or time"), std::string::npos) << chosen.out;
    EXPECT_EQ(readfile(output).find("{-555}"), std::string::npos);
}

// What the player wrote stays: a mark of their own with its NAG and
// comment, the annotators the game names, and a game that cannot be read,
// copied through as it stands with the reason it was not annotated.
TEST_F(Annotate, ThePlayersTextStays) {
    const std::string marked =
        "[Event \"club\"]\n[Annotator \"club notes\"]\n\n"
        "1. 11-16 24-20 2. 9-13 20x11 3. 8x15 27-24 4. 4-8! $1 {my idea} 22-17 5. 13x22 25x4 0-1\n\n";
    const std::string unreadable = "[Event \"bad\"]\n1. 11-15 23-19 2. 7x16x23 *\n\n";
    const std::string plain = "1. 11-15 *\n";
    std::ofstream(input) << marked << unreadable << plain;
    const std::filesystem::path output = folder / "out.pdn";
    const testing::programoutput r =
        testing::runvorn("annotate " + input.string() + " --depth 5 --threads 1 --out " + output.string());
    EXPECT_EQ(r.status, 1) << r.out;  // a game could not be annotated
    EXPECT_NE(r.out.find("Black 1 mistake: 4. 4-8? ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("game 2 (bad): 2. 7x16x23: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 games annotated in " + output.string() + " (1 copied unannotated)"), std::string::npos)
        << r.out;

    const std::string text = readfile(output);
    const std::vector<pdnrecord> games = readpdn(text);
    ASSERT_EQ(games.size(), 3u) << text;
    EXPECT_EQ(tagvalue(games[0], "Annotator"), "club notes, Vorn");
    EXPECT_EQ(tagvalue(games[2], "Annotator"), "Vorn");
    ASSERT_TRUE(games[0].sound) << text;
    ASSERT_EQ(games[0].line.moves.size(), 10u);
    const pdnmove& m = games[0].line.moves[BLUNDERPLY];
    EXPECT_EQ(m.mark, "!") << text;
    EXPECT_EQ(m.nags, std::vector<int>{1});
    ASSERT_EQ(m.comments.size(), 3u) << text;
    EXPECT_EQ(m.comments[1].rfind("Vorn: ?, ", 0), 0u) << m.comments[1];
    EXPECT_NE(m.comments[1].find(" was better"), std::string::npos) << m.comments[1];
    EXPECT_EQ(m.comments[2], "my idea");
    EXPECT_EQ(m.variations.size(), 1u) << text;

    // The unreadable game as it was, its reason in a comment before its moves.
    EXPECT_FALSE(games[1].sound);
    EXPECT_NE(text.find("[Event \"bad\"]\n{Vorn did not annotate this game: 2. 7x16x23: "), std::string::npos) << text;
    EXPECT_NE(text.find("(line 7)}\n1. 11-15 23-19 2. 7x16x23 *\n\n"), std::string::npos) << text;
}

TEST_F(Annotate, AMissingOutputFolderNamesTheOutput) {
    const std::string output = (folder / "missing" / "out.pdn").string();
    const testing::programoutput r = testing::runvorn("annotate " + input.string() + " --depth 1 --out " + output);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("cannot write " + output + ": the folder "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(".state"), std::string::npos) << r.out;
}

// Ctrl-C while it searches: the run says its progress is saved and where,
// and the state file keeps it.
TEST_F(Annotate, AnInterruptedRunSaysItsProgressIsSaved) {
    const std::string output = (folder / "out.pdn").string();
    const std::string state = output + ".state";
    // The interrupt comes once the state file is begun, so during the search.
    const testing::programoutput r = testing::runcommandline(
        std::string(VORN_CLI_PATH) + " annotate " + input.string() + " --time 2 --threads 1 --out " + output +
        " </dev/null 2>&1 & pid=$!; i=0; while [ ! -s " + state + " ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done;"
        " kill -INT $pid; wait $pid; echo \"status $?\"");
    EXPECT_NE(r.out.find("interrupted; the positions searched so far are saved in " + state +
                         ", and the same command goes on from there"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("status 130"), std::string::npos) << r.out;
    EXPECT_EQ(readfile(state).rfind("vorn annotate state 1 ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(Annotate, WhatIsNoFileIsRefused) {
    for (const std::string& bad : {folder.string(), (folder / "missing.pdn").string()}) {
        const testing::programoutput r = testing::runvorn("annotate " + bad);
        EXPECT_EQ(r.status, 2) << r.out;
    }
    EXPECT_EQ(testing::runvorn("annotate").status, 2);
    EXPECT_EQ(testing::runvorn("annotate " + input.string() + " --time x").status, 2);
}

}  // namespace
}  // namespace vorn
