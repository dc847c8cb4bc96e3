// The page's view of the databases through the server: a position's value
// with the winner's moves to its conversion and every move by it, as vorn
// db gives them; and the Search setting the page chooses.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/fen.h"
#include "db/databases.h"
#include "db/distancelookup.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "serve/enginesession.h"
#include "tests/generatedset.h"
#include "tests/serve/runningserver.h"

namespace vorn::serve {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ServeDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::startserver(server);
        port = server.port;
        withdistances = fs::temp_directory_path() / "vorn-serve-database";
        fs::remove_all(withdistances);
        std::string problem;
        generated = vorn::testing::generatequietly(3, withdistances.string(), 2, problem);
        EXPECT_TRUE(generated) << problem;
        valuesonly = fs::temp_directory_path() / "vorn-serve-database-values";
        fs::remove_all(valuesonly);
        fs::create_directories(valuesonly);
        for (const auto& e : fs::directory_iterator(withdistances)) {
            if (e.is_regular_file() && e.path().extension() != ".dtc") fs::copy_file(e.path(), valuesonly / e.path().filename());
        }
    }
    static void TearDownTestSuite() {
        dbfree();
        testing::stopserver(server);
    }

    // The engine of the server reads the databases of folder: it is this
    // process's own.
    static void use(const fs::path& folder) {
        ASSERT_TRUE(generated);
        dbfree();
        char progress[1024] = "";
        ASSERT_GE(dbinit(0, folder.string(), progress, sizeof progress, nullptr, nullptr), 3);
    }

    static std::pair<int, json> post(const std::string& path, const std::string& body) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60, 0);
        auto res = c.Post(path.c_str(), body, "application/json");
        if (!res) return {0, json()};
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    static std::pair<int, json> database(const std::string& fen) {
        return post("/api/database", json({{"fen", fen}}).dump());
    }

    static position at(const char* text) {
        position p{};
        std::string error;
        EXPECT_TRUE(parsepositiontext(text, p, error)) << error;
        return p;
    }

    static inline testing::runningserver server;
    static inline int port = 0;
    static inline fs::path withdistances, valuesonly;
    static inline bool generated = false;
};

// A won position: its value with the moves to its conversion, the moves
// the fastest win first, each saying how far its conversion is, as vorn db
// says it; the first one converts as fast as the position.
TEST_F(ServeDatabase, AWinShowsTheMovesToItsConversionAndTheMovesByThem) {
    use(withdistances);
    const char* fen = "W:WK10,K15:BK1";
    const int moves = dbdistance(at(fen), 0) + 1;
    ASSERT_GT(moves, 1);
    auto [status, body] = database(fen);
    ASSERT_EQ(status, 200) << body.dump();
    EXPECT_EQ(body["covered"], true);
    EXPECT_EQ(body["value"], "win");
    EXPECT_EQ(body["converts"], moves);
    EXPECT_EQ(body["text"], "win, converts in " + std::to_string(moves) + " moves");
    ASSERT_FALSE(body["moves"].empty());
    EXPECT_EQ(body["moves"][0]["value"], "win");
    EXPECT_EQ(body["moves"][0]["converts"], moves);
    int previous = 0;
    bool losses = false;
    for (const json& m : body["moves"]) {
        const std::string value = m["value"];
        const int converts = m["converts"];
        if (value == "win") {
            EXPECT_FALSE(losses) << "a win after a loss: " << body.dump();
            EXPECT_GE(converts, previous) << "the faster win first: " << body.dump();
            previous = converts;
            EXPECT_EQ(m["text"], "win, converts in " + std::to_string(converts) + (converts == 1 ? " move" : " moves"));
        } else {
            losses = true;
        }
    }
}

// The loser's side: the opponent's moves, the slowest loss first; a
// capture to make gets its value by its captures; beyond the databases and
// without distance files the page is told so.
TEST_F(ServeDatabase, LossesCapturesAndPositionsBeyondTheDatabases) {
    use(withdistances);
    auto [status, body] = database("B:WK10,K15:BK1");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(body["value"], "loss");
    EXPECT_NE(body["text"].get<std::string>().find("loss, the opponent converts in "), std::string::npos);
    int previous = 1 << 20;
    for (const json& m : body["moves"]) {
        ASSERT_EQ(m["value"], "loss");
        EXPECT_LE(m["converts"].get<int>(), previous) << "the slowest loss first: " << body.dump();
        previous = m["converts"];
    }

    // White must take the man: a win that converts with its capture.
    std::tie(status, body) = database("W:WK14,K1:B10");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["text"], "win, converts in 1 move (by its captures)");

    std::tie(status, body) = database("B:W21-32:B1-12");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["covered"], false);
    EXPECT_EQ(body["text"], "beyond the databases");

    std::tie(status, body) = database("B:W33:B1");
    EXPECT_EQ(status, 400);
    std::tie(status, body) = post("/api/database", R"({"fen": "B:WK10:BK1", "extra": 1})");
    EXPECT_EQ(status, 400);

    use(valuesonly);
    std::tie(status, body) = database("W:WK10,K15:BK1");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["text"], "win");
    EXPECT_EQ(body["converts"], 0);
}

// The Search setting the page offers: 0 the default search, 1 the selective
// one; anything else is refused and changes nothing.
TEST_F(ServeDatabase, TheSearchSettingIsChosenThroughTheSettings) {
    auto [status, body] = post("/api/settings", R"({"search": 1})");
    ASSERT_EQ(status, 200) << body.dump();
    EXPECT_EQ(body["search"], 1);
    std::tie(status, body) = post("/api/settings", R"({"search": 2})");
    EXPECT_EQ(status, 400);
    EXPECT_EQ(body["error"], "\"search\" must be a whole number from 0 to 1");
    httplib::Client c("127.0.0.1", port);
    auto shown = c.Get("/api/settings");
    ASSERT_TRUE(shown);
    EXPECT_EQ(json::parse(shown->body)["search"], 1);
    std::tie(status, body) = post("/api/settings", R"({"search": 0})");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["search"], 0);
}

}  // namespace
}  // namespace vorn::serve
