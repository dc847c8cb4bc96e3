// The search commands of the vorn command: a move, a self-play game written
// as PDN and read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runprogram.h"

namespace vorn {
namespace {

using runresult = testing::programoutput;

runresult run(const std::string& arguments, bool stdoutonly = false) { return testing::runvorn(arguments, stdoutonly); }

TEST(SearchCli, MovePrintsStatusMoveClaimAndPosition) {
    const runresult r = run("move B:W5,K30:BK6,K1 --time 0.1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("depth 1/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nmove "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nclaim "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nposition W:"), std::string::npos) << r.out;
    EXPECT_NE(run("move start --time x").status, 0);
}

// A line on standard input makes vorn move play at once, also when it comes
// before the engine has begun (or while it initialises). The position is a
// middle game, beyond the opening book beside the program, so that it is
// searched.
TEST(SearchCli, MoveTakesALineAsAnInterruptWhenEverItComes) {
    for (const char* feed : {"echo", "(sleep 0.01; echo)"}) {
        const testing::programoutput r = testing::runprogram(
            std::string(feed) + " | " VORN_CLI_PATH,
            "move B:W14,19,21,22,24,25,27,28,29,31:B1,3,5,6,7,9,10,11,12,16 --time 20 2>&1; true");
        EXPECT_NE(r.out.find("\ninterrupt: best "), std::string::npos) << feed << "\n" << r.out;
        EXPECT_NE(r.out.find("\nmove "), std::string::npos) << feed << "\n" << r.out;
    }
}

// The bench's node count is a signature of the search: speed work must leave
// it as it is; a change meant to alter the search updates the number here.
TEST(SearchCli, BenchSignature) {
    const runresult r = run("bench 13");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("depth 13: 2853578 nodes in "), std::string::npos) << r.out;
}

// The selective search has a signature of its own; the bench knows no
// third search.
TEST(SearchCli, BenchSignatureOfTheSelectiveSearch) {
    const runresult r = run("bench 13 --search 1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("depth 13: 1212304 nodes in "), std::string::npos) << r.out;
    const runresult fullwidth = run("bench 13 --search 0");
    EXPECT_NE(fullwidth.out.find("depth 13: 2853578 nodes in "), std::string::npos) << fullwidth.out;
    for (const char* bad : {"bench 5 --search 2", "bench 5 --search -1", "bench 5 --search x"}) {
        EXPECT_EQ(run(bad).status, 2) << bad;
    }
}

// --search chooses the search of one run: at a fixed depth the selective
// search visits fewer nodes; the flag takes the setting's range only.
TEST(SearchCli, AnalyzeSearchesWithTheSearchOfTheRun) {
    const std::string middle = "analyze B:W17,20,21,22,26,29,30,31,32:B1,2,4,5,6,9,10,12,19 --depth 13 --book 0";
    const auto nodes = [](const std::string& out) {
        const size_t at = out.find("  nodes ");
        return at == std::string::npos ? 0ull : std::stoull(out.substr(at + 8));
    };
    const runresult full = run(middle + " --search 0", true);
    const runresult selective = run(middle + " --search 1", true);
    ASSERT_EQ(full.status, 0) << full.out;
    ASSERT_EQ(selective.status, 0) << selective.out;
    EXPECT_GT(nodes(selective.out), 0u) << selective.out;
    EXPECT_LT(nodes(selective.out), nodes(full.out)) << selective.out << full.out;
    for (const char* bad : {" --search 2", " --search -1", " --search one"}) {
        EXPECT_EQ(run(middle + bad).status, 2) << bad;
    }
}

// The shot suite at a fixed depth: every position read, a line each and the
// tally.
TEST(SearchCli, BenchShotsSearchesTheSuite) {
    const runresult r = run("bench 5 --shots --search 1", true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\nshots: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot be read"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" solved\n"), std::string::npos) << r.out;
    EXPECT_EQ(run("bench --shots --time 0").status, 2);
}

// A comparison searches each position on every count in turn: the one-thread
// searches, each after a search on two threads, still add up to the
// signature (twice, over two rounds), and the later count is set against the
// first.
TEST(SearchCli, BenchComparesThreadCountsPositionByPosition) {
    const runresult r = run("bench 13 --threads 2,1 --rounds 2", true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\ndepth 13: 5707156 nodes in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 threads (the calling thread's share "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; against 2 threads: "), std::string::npos) << r.out;
    for (const char* bad : {"bench 5 --threads 1,,2", "bench 5 --threads 1,0", "bench 5 --threads 2,",
                            "bench 5 --threads 1,2,1,2,1,2,1,2,1", "bench 5 --rounds 0", "bench 5 --rounds"}) {
        EXPECT_EQ(run(bad).status, 2) << bad;
    }
}

// With --weights the bench searches with the learned evaluation: another
// node count from the same positions; weights that cannot be used end it.
TEST(SearchCli, BenchWithWeightsSearchesWithTheLearnedEvaluation) {
    const std::string weights =
        (std::filesystem::path(VORN_CLI_PATH).parent_path() / "engines" / "learned.bin").string();
    const runresult r = run("bench 9 --weights " + weights, true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("learned evaluation: weights from " + weights), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ndepth 9: "), std::string::npos) << r.out;
    const runresult handtuned = run("bench 9", true);
    ASSERT_EQ(handtuned.status, 0) << handtuned.out;
    const auto total = [](const std::string& out) { return out.substr(out.find("\ndepth 9: "), 30); };
    EXPECT_NE(total(r.out), total(handtuned.out));
    const runresult missing = run("bench 9 --weights " + weights + ".none");
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("is missing"), std::string::npos) << missing.out;
}

TEST(SearchCli, SelfPlayGamesLoadBack) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vorn_selfplay_" + std::to_string(getpid()) + ".pdn");
    std::filesystem::remove(file);
    const runresult a = run("play --time 0.01 --opening \"9-13 21-17 5-9\" --pdn " + file.string());
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_NE(a.out.find("result "), std::string::npos);
    const runresult b = run("play --time 0.01 --from W:W21,22,K30:B5,6,K9 --pdn " + file.string());
    ASSERT_EQ(b.status, 0) << b.out;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[FEN \"W:W21,22,K30:B5,6,K9\"]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("1. 9-13 21-17 2. 5-9"), std::string::npos) << text.str();
    const runresult check = run("pdn " + file.string());
    EXPECT_EQ(check.status, 0) << check.out << text.str();
    EXPECT_NE(check.out.find("2 games, 0 bad"), std::string::npos) << check.out;

    // A record with an illegal move is refused.
    std::ofstream bad(file);
    bad << "[Event \"x\"]\n[Result \"1-0\"]\n\n1. 9-13 12-16 1-0\n";
    bad.close();
    EXPECT_NE(run("pdn " + file.string()).status, 0);
    std::filesystem::remove(file);
}

// A king's single jump whose squares a longer loop shares is read as the
// jump, in a game record and as an opening.
TEST(SearchCli, ASingleJumpBesideALoopIsPlayable) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vorn_loopjump_" + std::to_string(getpid()) + ".pdn");
    std::ofstream out(file);
    out << "[Result \"1/2-1/2\"]\n[FEN \"B:W6,7,8,14,15,16,22,24,26:BK1,K2,K10\"]\n\n1. 10x17 1/2-1/2\n\n"
        << "[Result \"1/2-1/2\"]\n[FEN \"B:W6,7,8,14,15,16,22,24,26:BK1,K2,K10\"]\n\n1. 10x19x12x3x10x17 1/2-1/2\n";
    out.close();
    const runresult r = run("pdn " + file.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2 games, 0 bad"), std::string::npos) << r.out;
    std::filesystem::remove(file);
}

// A game with an unreadable FEN tag is one bad game, whatever its moves.
TEST(SearchCli, PdnCountsEachBadGameOnce) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vorn_badfen_" + std::to_string(getpid()) + ".pdn");
    std::ofstream out(file);
    out << "[Result \"1-0\"]\n[FEN \"B:W33:B1\"]\n\n1. 9-13 12-16 1-0\n\n"   // bad FEN, then an illegal move
        << "[Result \"1/2-1/2\"]\n[FEN \"X\"]\n\n1. 9-13 21-17 1/2-1/2\n";  // bad FEN, moves legal from the start
    out.close();
    const runresult r = run("pdn " + file.string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("game 1: bad FEN \"B:W33:B1\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("game 2: 2 plies, result 1/2-1/2  BAD"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 games, 2 bad"), std::string::npos) << r.out;
    std::filesystem::remove(file);
}

// The static evaluation line of vorn analyze ("static evaluation 8 (+0.09)").
std::string staticevaluationline(const std::string& out) {
    const size_t at = out.find("\nstatic evaluation ");
    return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// --eval chooses the evaluation of one run and leaves the stored one as it
// is: the learned weights beside the program give another static value than
// the hand-tuned terms. A copy of the program without them says so and
// searches with the hand-tuned evaluation.
TEST(SearchCli, EvalChoosesTheEvaluationOfOneRun) {
    const std::string fen = "B:W18,22,24,25,27,28,29,30,31,32:B1,2,3,5,6,7,9,10,11,12";
    const runresult handtuned = run("analyze " + fen + " --depth 4 --eval 0", true);
    const runresult learned = run("analyze " + fen + " --depth 4 --eval 1", true);
    ASSERT_EQ(handtuned.status, 0) << handtuned.out;
    ASSERT_EQ(learned.status, 0) << learned.out;
    const std::string handtunedline = staticevaluationline(handtuned.out);
    ASSERT_FALSE(handtunedline.empty()) << handtuned.out;
    EXPECT_NE(staticevaluationline(learned.out), handtunedline) << learned.out;
    EXPECT_EQ(run("move " + fen + " --time 0.05 --eval 1").status, 0);

    const runresult stored = run("settings");
    EXPECT_NE(stored.out.find("\nEvaluation   0 (hand-tuned)\n"), std::string::npos) << stored.out;
    const runresult bad = run("analyze start --eval 2");
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_NE(bad.out.find("--eval"), std::string::npos) << bad.out;

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorn_noweights_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(VORN_CLI_PATH, folder / "vorn", std::filesystem::copy_options::overwrite_existing);
    const std::string copy = "cd " + folder.string() + " && ./vorn";
    const runresult fallback = testing::runprogram(copy, "analyze " + fen + " --depth 4 --eval 1");
    EXPECT_EQ(fallback.status, 0) << fallback.out;
    EXPECT_NE(fallback.out.find("no usable learned weights were found"), std::string::npos) << fallback.out;
    EXPECT_NE(fallback.out.find("searching with the hand-tuned evaluation"), std::string::npos) << fallback.out;
    EXPECT_EQ(staticevaluationline(fallback.out), handtunedline) << fallback.out;
    std::filesystem::remove_all(folder);
}

// A match between two copies of this build's library: both colours of each
// opening, every game refereed to its end, and the score added up.
TEST(SearchCli, MatchPlaysBothColoursOfEachOpening) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorn_match_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path openings = folder / "openings.txt";
    std::ofstream(openings) << "# two openings\n9-13 22-17 13-22\n\n11-15 23-19 8-11\n";
    const std::string library = VORN_LIBRARY_PATH;
    const std::filesystem::path games = folder / "games.pdn";
    const runresult r = run("match " + library + " " + library + " --openings " + openings.string() +
                                " --time 0.01 --jobs 2 --pdn " + games.string(),
                            true);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* game : {"game 1: 9-13 22-17 13-22, A black: ", "game 2: 9-13 22-17 13-22, A white: ",
                             "game 3: 11-15 23-19 8-11, A black: ", "game 4: 11-15 23-19 8-11, A white: "}) {
        EXPECT_NE(r.out.find(game), std::string::npos) << game << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("illegal"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" in 4 games: score "), std::string::npos) << r.out;
    // The games, their openings included, read back as legal games with the
    // results the referee gave.
    const runresult check = run("pdn " + games.string());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("4 games, 0 bad"), std::string::npos) << check.out;

    // An engine that hands the board back unmoved loses every game, with
    // either colour. Its games as white end at once, before the other
    // engine has even started in the games before them; the PDN file still
    // holds the games in their game order.
    const std::filesystem::path passgames = folder / "pass.pdn";
    const runresult pass = run("match " + std::string(VORN_PASSENGINE_PATH) + " " + library + " --openings " +
                                   openings.string() + " --time 0.01 --jobs 2 --pdn " + passgames.string(),
                               true);
    ASSERT_EQ(pass.status, 0) << pass.out;
    EXPECT_NE(pass.out.find("A: 0 wins, 0 draws, 4 losses in 4 games"), std::string::npos) << pass.out;
    EXPECT_NE(pass.out.find("black played an illegal move"), std::string::npos) << pass.out;
    EXPECT_NE(pass.out.find("white played an illegal move"), std::string::npos) << pass.out;
    std::ifstream written(passgames);
    std::vector<std::string> events;
    for (std::string line; std::getline(written, line);) {
        if (line.rfind("[Event ", 0) == 0) events.push_back(line);
    }
    ASSERT_EQ(events.size(), 4u);
    for (size_t g = 0; g < events.size(); ++g) {
        EXPECT_NE(events[g].find("game " + std::to_string(g + 1) + " ("), std::string::npos) << events[g];
    }

    // Interrupted while the engine thinks for half a minute in games 1 and
    // 3, a match ends its workers at once and keeps games 2 and 4, which the
    // engine that never moves lost as white at once: counted and written.
    const std::filesystem::path cutout = folder / "interrupted.txt", cutgames = folder / "interrupted.pdn";
    const std::string longmatch = std::string(VORN_CLI_PATH) + " match " + VORN_PASSENGINE_PATH + " " + library +
                                  " --openings " + openings.string() + " --time 30 --jobs 2 --pdn " +
                                  cutgames.string() + " > " + cutout.string() + " 2>&1";
    const testing::programoutput cut = testing::runcommandline(
        "(" + longmatch + " </dev/null & pid=$!; for i in $(seq 1200); do grep -q '^game 4:' " + cutout.string() +
        " && break; sleep 0.1; done; kill -INT $pid; wait $pid; echo \"status $?\")");
    std::ifstream cuttext(cutout);
    const std::string cutprinted((std::istreambuf_iterator<char>(cuttext)), std::istreambuf_iterator<char>());
    EXPECT_NE(cut.out.find("status 1"), std::string::npos) << cut.out << cutprinted;
    EXPECT_NE(cutprinted.find("interrupted; the 2 games finished are counted and kept"), std::string::npos)
        << cutprinted;
    EXPECT_NE(cutprinted.find("A: 0 wins, 0 draws, 2 losses in 2 games"), std::string::npos) << cutprinted;
    std::ifstream cutpdn(cutgames);
    std::vector<std::string> cutevents;
    for (std::string line; std::getline(cutpdn, line);) {
        if (line.rfind("[Event ", 0) == 0) cutevents.push_back(line);
    }
    ASSERT_EQ(cutevents.size(), 2u) << cutprinted;
    EXPECT_NE(cutevents[0].find("game 2 ("), std::string::npos) << cutevents[0];
    EXPECT_NE(cutevents[1].find("game 4 ("), std::string::npos) << cutevents[1];

    // At time odds the header says both times; B's time defaults to A's.
    const runresult odds = run("match " + std::string(VORN_PASSENGINE_PATH) + " " + library + " --openings " +
                                   openings.string() + " --time 0.01 --time2 0.02 --games 2 --jobs 1",
                               true);
    ASSERT_EQ(odds.status, 0) << odds.out;
    EXPECT_NE(odds.out.find("2 games at 0.01 s a move for A and 0.02 s for B"), std::string::npos) << odds.out;
    EXPECT_NE(pass.out.find("4 games at 0.01 s a move\n"), std::string::npos) << pass.out;

    // What cannot be played is refused before any game.
    std::ofstream(folder / "bad.txt") << "9-13 22-17 14-18\n";
    std::ofstream(folder / "empty.txt") << "# nothing\n";
    struct refusal {
        std::string arguments;
        const char* message;
    };
    const refusal refusals[] = {
        {library + " " + library, "--openings is missing"},
        {library + " /nonexistent/lib.so --openings " + openings.string(), "/nonexistent/lib.so"},
        {library + " " + library + " --openings " + (folder / "bad.txt").string(), "line 1: \"14-18\" is not a legal"},
        {library + " " + library + " --openings " + (folder / "empty.txt").string(), "holds no openings"},
        {library + " " + library + " --openings " + openings.string() + " --games 0", "is not a count"},
        {library + " " + library + " --openings " + openings.string() + " --time -1", "is not a number of seconds"},
        {library + " " + library + " --openings " + openings.string() + " --time2 x", "is not a number of seconds"},
    };
    for (const refusal& c : refusals) {
        const runresult bad = run("match " + c.arguments);
        EXPECT_EQ(bad.status, 2) << c.arguments << "\n" << bad.out;
        EXPECT_NE(bad.out.find(c.message), std::string::npos) << c.arguments << "\n" << bad.out;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vorn
