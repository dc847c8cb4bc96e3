// The API of vorn serve over HTTP: the server runs on a free port of the
// loopback address with the engine linked in, and the tests talk to it as
// the page does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "eval/learned/learnedeval.h"
#include "interface/statuswatch.h"
#include "interface/vorn.h"
#include "serve/api.h"
#include "serve/enginesession.h"
#include "serve/server.h"
#include "tests/serve/rawhttp.h"
#include "tests/serve/runningserver.h"

namespace vorn::serve {
namespace {

using nlohmann::json;
using clock = std::chrono::steady_clock;

class ServeApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::startserver(server);
        port = server.port;
    }
    static void TearDownTestSuite() { testing::stopserver(server); }

    // The long read timeout leaves room for answers that come after an engine search.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(120, 0);
        return c;
    }

    // A POST of a JSON body; the answer's status and its JSON.
    static std::pair<int, json> post(const std::string& path, const std::string& body,
                                     const char* type = "application/json") {
        httplib::Client c = client();
        auto res = c.Post(path.c_str(), body, type);
        // Status 0 stands for no HTTP answer at all, so it fails a comparison with any real status
        // instead of dereferencing an empty result.
        if (!res) return {0, json()};
        // With exceptions turned off, a body that is not JSON becomes a discarded value, and the
        // calling test fails on its own checks rather than by a throw.
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    static std::pair<int, json> get(const std::string& path) {
        httplib::Client c = client();
        auto res = c.Get(path.c_str());
        if (!res) return {0, json()};
        return {res->status, json::parse(res->body, nullptr, false)};
    }

    // The static evaluation an analysis of fen reports as it ends, stopped
    // after its first line of the search; 0 with a failure when it reports none.
    static int analysedstatic(const std::string& fen) {
        std::mutex m;
        std::string events;
        std::thread listener([&] {
            httplib::Client c = client();
            c.Get(("/api/analyze?fen=" + httplib::detail::encode_query_param(fen)).c_str(),
                  [&](const char* data, size_t size) {
                      std::lock_guard<std::mutex> hold(m);
                      events.append(data, size);
                      return true;
                  });
        });
        auto seen = [&](const char* what) {
            std::lock_guard<std::mutex> hold(m);
            return events.find(what) != std::string::npos;
        };
        const auto start = clock::now();
        while (!seen("\"text\":\"depth ") && clock::now() - start < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        post("/api/stop", "{}");
        listener.join();
        const std::string done = "event: done\ndata: ";
        const size_t at = events.find(done);
        EXPECT_NE(at, std::string::npos) << events;
        if (at == std::string::npos) return 0;
        const json data = json::parse(events.substr(at + done.size(), events.find('\n', at + done.size())), nullptr,
                                      false);
        EXPECT_TRUE(data.contains("static")) << events;
        return data.value("static", 0);
    }

    static inline testing::runningserver server;
    static inline int port = 0;
};

// The indexes are part of what is checked: 11-16 must come first and 11-15 fifth, so a change in
// the order of generation shows here.
TEST_F(ServeApi, TheMovesOfAPositionInGenerationOrderWithTheirPaths) {
    ASSERT_NE(port, 0) << "the server did not start";
    auto [status, body] = post("/api/moves", R"({"fen": "start"})");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(body["moves"].size(), 7u);
    EXPECT_EQ(body["moves"][0]["text"], "11-16");
    EXPECT_EQ(body["moves"][4]["text"], "11-15");
    EXPECT_EQ(body["moves"][4]["path"], json({11, 15}));
    EXPECT_EQ(body["side"], "black");
    EXPECT_FALSE(body["captures"].get<bool>());
    EXPECT_FALSE(body.contains("result"));

    // A double jump lists every square it lands on; two captures with the
    // same start and end are told apart by their landing squares.
    std::tie(status, body) = post("/api/moves", R"({"fen": "B:W14,23:B9"})");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(body["moves"].size(), 1u);
    // The man on 9 jumps 14 to land on 18, then 23 to land on 27, so the path has three squares
    // while the short text names the two ends.
    EXPECT_EQ(body["moves"][0]["path"], json({9, 18, 27}));
    EXPECT_EQ(body["moves"][0]["text"], "9x27");
    EXPECT_TRUE(body["captures"].get<bool>());
    std::tie(status, body) = post("/api/moves", R"({"fen": "B:W14,15,22,23:B10"})");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(body["moves"].size(), 2u);
    // From 10 the man reaches 26 either over 14 and 22 by way of 17, or over 15 and 23 by way of
    // 19. The set leaves the order of the two open.
    const std::set<std::string> texts = {body["moves"][0]["text"], body["moves"][1]["text"]};
    EXPECT_EQ(texts, (std::set<std::string>{"10x17x26", "10x19x26"}));

    // The side to move has none: the game is over.
    std::tie(status, body) = post("/api/moves", R"({"fen": "W:W:B27"})");
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(body["moves"].empty());
    // The score names black's side first: white, to move, has no piece left, and black's win reads
    // 1-0.
    EXPECT_EQ(body["result"], "1-0");
    EXPECT_EQ(body["reason"], "white cannot move");
}

TEST_F(ServeApi, DrawsByRuleFromTheGamesHistory) {
    // Two kings each walk to and fro: the start comes back a third time.
    const char* a = "B:WK32:BK1";
    const char* b = "W:WK32:BK6";
    const char* c = "B:WK27:BK6";
    const char* d = "W:WK27:BK1";
    // The history leaves out the position asked about. Two rounds of four hold a twice, and the
    // request's own position makes the third; with the single round below it makes the second.
    const json history = {a, b, c, d, a, b, c, d};
    auto [status, body] = post("/api/moves", json{{"fen", a}, {"history", history}}.dump());
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["result"], "1/2-1/2");
    EXPECT_EQ(body["reason"], "threefold repetition");
    // Twice is not yet a draw.
    std::tie(status, body) = post("/api/moves", json{{"fen", a}, {"history", {a, b, c, d}}}.dump());
    ASSERT_EQ(status, 200);
    EXPECT_FALSE(body.contains("result"));
}

TEST_F(ServeApi, TheEnginesMoveIsLegalAndNamedWithItsPosition) {
    auto [status, moves] = post("/api/moves", R"({"fen": "start"})");
    ASSERT_EQ(status, 200);
    auto [mstatus, body] = post("/api/move", R"({"fen": "start", "history": [], "time": 0.05})");
    ASSERT_EQ(mstatus, 200) << body.dump();
    bool found = false;
    for (const json& m : moves["moves"]) found = found || (m["text"] == body["move"] && m["fen"] == body["fen"]);
    EXPECT_TRUE(found) << body.dump();
    EXPECT_TRUE(body["value"].is_number_integer());
    // Times in whole milliseconds.
    EXPECT_TRUE(body["searchms"].is_number_integer()) << body.dump();
    EXPECT_TRUE(body["claim"].is_null());
    EXPECT_FALSE(body["status"].get<std::string>().empty());

    // The game goes on from the engine's move.
    const json next = post("/api/moves", json{{"fen", body["fen"]}}.dump()).second;
    const json game = {"start", body["fen"], next["moves"][0]["fen"]};
    std::tie(mstatus, body) = post("/api/move", json{{"fen", game[2]}, {"history", game}, {"time", 0.05}}.dump());
    EXPECT_EQ(mstatus, 200) << body.dump();
}

// The best lines: as many as asked, best first, each a legal move with its
// line; a count or a time out of range is refused.
TEST_F(ServeApi, TheBestLinesAreLegalMovesBestFirst) {
    auto [status, moves] = post("/api/moves", R"({"fen": "start"})");
    ASSERT_EQ(status, 200);
    std::set<std::string> legal;
    for (const json& m : moves["moves"]) legal.insert(m["text"].get<std::string>());
    auto [lstatus, body] = post("/api/lines", R"({"fen": "start", "lines": 3, "time": 0.2})");
    ASSERT_EQ(lstatus, 200) << body.dump();
    ASSERT_EQ(body["lines"].size(), 3u) << body.dump();
    for (size_t i = 0; i < 3; ++i) {
        const json& l = body["lines"][i];
        EXPECT_EQ(legal.count(l["move"].get<std::string>()), 1u) << l.dump();
        // The line, a list of moves as a move's "pv", is the moves that
        // follow the move, one after the other: it replays from there
        // (squares of one digit written as the engine pads them, "5- 9",
        // come back as moves all the same).
        ASSERT_TRUE(l["line"].is_array()) << l.dump();
        EXPECT_FALSE(l["line"].empty()) << l.dump();
        std::string after;
        for (const json& m : moves["moves"]) {
            if (m["text"] == l["move"]) after = m["fen"];
        }
        auto [rstatus, replayed] = post("/api/replay", json{{"fen", after}, {"moves", l["line"]}}.dump());
        EXPECT_EQ(rstatus, 200) << l.dump() << ": " << replayed.dump();
        if (i > 0) {
            EXPECT_GE(body["lines"][i - 1]["value"].get<int>(), l["value"].get<int>());
        }
    }
    for (const char* bad : {R"({"fen": "start", "lines": 0})", R"({"fen": "start", "lines": 51})",
                            R"({"fen": "start", "time": 1000})", R"({"fen": "W:W:B1"})"}) {
        EXPECT_EQ(post("/api/lines", bad).first, 400) << bad;
    }
}

TEST_F(ServeApi, AGameGivenByItsMovesIsReplayedWithItsPositions) {
    // A game's moves, a capture written with '-' as the openings list writes them.
    auto [status, body] = post("/api/replay", R"({"fen": "start", "moves": ["11-15", "22-18", "15-22", "25x18", "8-11"]})");
    ASSERT_EQ(status, 200) << body.dump();
    // Five moves give six positions, the starting one included.
    ASSERT_EQ(body["positions"].size(), 6u);
    ASSERT_EQ(body["moves"].size(), 5u);
    // The request wrote 15-22, but the man on 15 takes the one on 18, so the answer must return
    // the capture sign.
    EXPECT_EQ(body["moves"][2]["text"], "15x22");
    EXPECT_EQ(body["moves"][2]["path"], json({15, 22}));
    EXPECT_EQ(body["moves"][3]["text"], "25x18");
    // Each position is the one the legal moves of the one before lead to.
    for (size_t i = 0; i + 1 < body["positions"].size(); ++i) {
        const json moves = post("/api/moves", json{{"fen", body["positions"][i]}}.dump()).second;
        bool found = false;
        for (const json& m : moves["moves"]) found = found || m["fen"] == body["positions"][i + 1];
        EXPECT_TRUE(found) << "ply " << i + 1;
    }
    // And the game they make is one the other requests accept as a history.
    json history = body["positions"];
    // The current position goes in "fen" and the five before it in the history, so the last is
    // copied before it is erased.
    const json last = history.back();
    history.erase(history.size() - 1);
    std::tie(status, body) = post("/api/moves", json{{"fen", last}, {"history", history}}.dump());
    EXPECT_EQ(status, 200) << body.dump();
}

TEST_F(ServeApi, BadRequestsAreRefusedWithAMessageAndTheServerServesOn) {
    struct badrequest {
        const char* name;
        const char* path;
        std::string body;
        const char* type;
        const char* message;  // a part of the error text
    };
    const badrequest cases[] = {
        {"bad JSON", "/api/moves", R"({"fen": "start")", "application/json", "not valid JSON"},
        {"not an object", "/api/move", R"(["start"])", "application/json", "JSON object"},
        {"no position", "/api/moves", R"({})", "application/json", "\"fen\""},
        {"a position of numbers", "/api/moves", R"({"fen": 17})", "application/json", "position text"},
        {"an illegal position", "/api/moves", R"({"fen": "B:W1-13:B20"})", "application/json", "not valid"},
        {"a crowned man", "/api/move", R"({"fen": "W:W2:B9"})", "application/json", "not valid"},
        {"a move that is not legal", "/api/move", R"({"fen": "W:W21-32:B1-11,17", "history": ["start"]})",
         "application/json", "legal move"},
        {"a replayed move that is not legal", "/api/replay", R"({"fen": "start", "moves": ["11-15", "11-15"]})",
         "application/json", "move 2"},
        {"too little time", "/api/move", R"({"fen": "start", "time": 0.001})", "application/json", "\"time\""},
        {"too much time", "/api/move", R"({"fen": "start", "time": 61})", "application/json", "\"time\""},
        {"time as text", "/api/move", R"({"fen": "start", "time": "1"})", "application/json", "\"time\""},
        {"an unknown member", "/api/move", R"({"fen": "start", "depth": 9})", "application/json", "depth"},
        {"an oversized body", "/api/moves", "{\"fen\": \"" + std::string(BODYLIMIT, ' ') + "\"}", "application/json",
         "larger than"},
        {"a far oversized body", "/api/move", std::string(8 * BODYLIMIT, '['), "application/json", "larger than"},
        {"a body that is not sent as JSON", "/api/move", R"({"fen": "start"})", "text/plain", "application/json"},
        {"a setting out of range", "/api/settings", R"({"hashsize": 0})", "application/json", "hashsize"},
        {"a setting that is not a whole number", "/api/settings", R"({"book": 1.5})", "application/json", "book"},
        {"an unknown setting", "/api/settings", R"({"colour": 1})", "application/json", "colour"},
        {"an evaluation that is none", "/api/settings", R"({"evaluation": 2})", "application/json",
         "\"evaluation\" must be a whole number from 0 to 1"},
        {"a folder", "/api/settings", R"({"dbpath": "/etc"})", "application/json", "dbpath"},
    };
    for (const badrequest& c : cases) {
        auto [status, body] = post(c.path, c.body, c.type);
        EXPECT_EQ(status, 400) << c.name;
        ASSERT_TRUE(body.is_object() && body["error"].is_string()) << c.name;
        EXPECT_NE(body["error"].get<std::string>().find(c.message), std::string::npos)
            << c.name << ": " << body["error"];
    }
    auto [status, body] = get("/api/analyze?fen=B:W33:B1");
    EXPECT_EQ(status, 400);
    EXPECT_TRUE(body["error"].is_string());
    // Still serving.
    std::tie(status, body) = post("/api/moves", R"({"fen": "start"})");
    EXPECT_EQ(status, 200);
}

TEST_F(ServeApi, ARefusedSettingsRequestChangesNoSetting) {
    auto [status, before] = get("/api/settings");
    ASSERT_EQ(status, 200);
    // Picks a value that differs from the current one, 1 if it is 2 and otherwise 2, or a
    // half-applied request would go unnoticed.
    const int book = before["book"].get<int>() == 2 ? 1 : 2;
    // The good value comes first; the bad one refuses the whole request.
    auto [bad, refusal] = post("/api/settings", json{{"book", book}, {"hashsize", 100000}}.dump());
    EXPECT_EQ(bad, 400);
    EXPECT_EQ(get("/api/settings").second["book"], before["book"]);

    auto [good, after] = post("/api/settings", json{{"book", book}, {"hashsize", 16}}.dump());
    ASSERT_EQ(good, 200) << after.dump();
    EXPECT_EQ(after["book"], book);
    EXPECT_EQ(after["hashsize"], 16);
    // The other tests share this session, so both settings go back to what they were.
    post("/api/settings", json{{"book", before["book"]}, {"hashsize", before["hashsize"]}}.dump());
}

TEST_F(ServeApi, AnAnalysisStreamsStatusLinesHoldsTheEngineAndStopsAtOnce) {
    std::mutex m;
    std::string events;
    std::atomic<bool> finished{false};
    std::thread listener([&] {
        httplib::Client c = client();
        c.Get("/api/analyze?fen=start", [&](const char* data, size_t size) {
            std::lock_guard<std::mutex> hold(m);
            events.append(data, size);
            return true;
        });
        finished = true;
    });
    auto seen = [&](const char* what) {
        std::lock_guard<std::mutex> hold(m);
        return events.find(what) != std::string::npos;
    };
    // Wait for a line of the search itself.
    const char* searchline = "\"text\":\"depth ";
    const auto start = clock::now();
    while (!seen(searchline) && clock::now() - start < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(seen(searchline));

    // A second search while one runs is refused, and so is a command.
    auto [status, body] = post("/api/move", R"({"fen": "start", "time": 0.1})");
    EXPECT_EQ(status, 409);
    EXPECT_NE(body["error"].get<std::string>().find("busy"), std::string::npos);
    EXPECT_EQ(get("/api/analyze?fen=start").first, 409);
    EXPECT_EQ(post("/api/settings", R"({"book": 1})").first, 409);
    auto [sstatus, live] = get("/api/status");
    EXPECT_TRUE(live["busy"].get<bool>());
    EXPECT_EQ(live["task"], "an analysis");

    const auto stopping = clock::now();
    std::tie(status, body) = post("/api/stop", "{}");
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - stopping).count();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(body["stopped"].get<bool>());
    EXPECT_TRUE(body["idle"].get<bool>());
    EXPECT_TRUE(body["ms"].is_number_integer()) << body.dump();
    EXPECT_LT(ms, 100.0);
    listener.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(seen("event: done"));
    // The engine is free again.
    EXPECT_EQ(post("/api/move", R"({"fen": "start", "time": 0.02})").first, 200);
}

// A client that opens the analysis stream and goes away (its socket
// closed, as when a page is closed or curl is killed) leaves the engine
// idle again within a second or so: the next move is not refused as busy.
TEST_F(ServeApi, AnAnalysisStopsWhenItsClientGoesAway) {
    const std::string fen = "B:W18,22,24,25,27,28,29,30,31,32:B1,2,3,5,6,7,9,10,11,12";
    {
        testing::rawconnection stream(port);
        ASSERT_TRUE(stream.open());
        ASSERT_TRUE(stream.send("GET /api/analyze?fen=" + httplib::detail::encode_query_param(fen) +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"));
        // A line of the search itself: the engine searches, not the book.
        const std::string seen = stream.receive("\"text\":\"depth ", std::chrono::seconds(20));
        ASSERT_NE(seen.find("\"text\":\"depth "), std::string::npos) << seen;
        ASSERT_TRUE(get("/api/status").second["busy"].get<bool>());
    }
    // Polled: a loaded machine may take a little longer, but an analysis
    // that runs on would hold the engine for a day.
    const auto closed = clock::now();
    bool idle = false;
    while (!idle && clock::now() - closed < std::chrono::seconds(10)) {
        idle = !get("/api/status").second["busy"].get<bool>();
        if (!idle) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(idle) << "the analysis still runs "
                      << std::chrono::duration<double>(clock::now() - closed).count() << " s after its client left";
    EXPECT_EQ(post("/api/move", R"({"fen": "start", "time": 0.02})").first, 200);
}

// A request by a method its path does not take is answered 405 with the
// methods it takes; a path that is none of the API's is answered 404.
TEST_F(ServeApi, AWrongMethodIsAnswered405WithTheMethodsAllowed) {
    struct methodcase {
        const char* method;
        const char* path;
        int status;
        const char* allow;
    };
    const methodcase cases[] = {
        {"GET", "/api/move", 405, "POST"},
        {"GET", "/api/moves", 405, "POST"},
        {"GET", "/api/stop", 405, "POST"},
        {"GET", "/api/pdn/read", 405, "POST"},
        {"GET", "/api/lines", 405, "POST"},
        {"POST", "/api/status", 405, "GET, HEAD"},
        {"POST", "/api/openings", 405, "GET, HEAD"},
        {"POST", "/api/analyze", 405, "GET, HEAD"},
        {"PUT", "/api/settings", 405, "GET, HEAD, POST"},
        {"DELETE", "/api/move", 405, "POST"},
        {"PATCH", "/api/status", 405, "GET, HEAD"},
        {"GET", "/api/nothing", 404, ""},
        {"POST", "/api/nothing", 404, ""},
        {"PUT", "/api/nothing", 404, ""},
    };
    for (const methodcase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        httplib::Client h = client();
        const std::string method = c.method;
        httplib::Result res = method == "GET"    ? h.Get(c.path)
                              : method == "POST" ? h.Post(c.path, "{}", "application/json")
                              : method == "PUT"  ? h.Put(c.path, "{}", "application/json")
                              : method == "PATCH" ? h.Patch(c.path, "{}", "application/json")
                                                  : h.Delete(c.path, "{}", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Allow"), c.allow);
        const json body = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object() && body["error"].is_string()) << res->body;
        if (c.status == 405) {
            EXPECT_NE(body["error"].get<std::string>().find(c.allow), std::string::npos) << body.dump();
        }
    }
}

TEST_F(ServeApi, ThePageTheOpeningsAndForeignHostsAndPaths) {
    httplib::Client c = client();
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_EQ(c.Get("/../etc/passwd")->status, 404);
    EXPECT_EQ(c.Get("/api/nothing")->status, 404);

    auto [status, body] = get("/api/openings");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["openings"].size(), 156u);
    EXPECT_EQ(body["openings"][0]["moves"], json({"9-13", "21-17", "5-9"}));
    // Three moves make four positions, counting the start.
    EXPECT_EQ(body["openings"][0]["positions"].size(), 4u);

    // A name that some other site points at this machine is not ours.
    httplib::Headers foreign = {{"Host", "vorn.example:8123"}};
    auto refused = c.Get("/api/status", foreign);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
}


// The evaluation chosen through the settings is the one the next search
// uses: with the learned weights loaded the static value of a position
// changes with it. Without them the setting is kept, the reply says that
// the hand-tuned evaluation stays in use, and so it does.
TEST_F(ServeApi, TheEvaluationChosenIsTheOneTheNextSearchUses) {
    const std::string fen = "B:W18,22,24,25,27,28,29,30,31,32:B1,2,3,5,6,7,9,10,11,12";
    auto [status, before] = get("/api/settings");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(post("/api/settings", R"({"evaluation": 0})").first, 200);
    const int handtuned = analysedstatic(fen);
    if (!before["learned"].get<bool>()) {
        auto [set, body] = post("/api/settings", R"({"evaluation": 1})");
        ASSERT_EQ(set, 200) << body.dump();
        EXPECT_EQ(body["evaluation"], 1);
        EXPECT_EQ(body["learned"], false);
        EXPECT_NE(body["replies"][0].get<std::string>().find("not loaded"), std::string::npos) << body.dump();
        EXPECT_EQ(analysedstatic(fen), handtuned);
    }

    // The weights shipped with the engine, loaded while the engine is idle
    // as its initialisation loads them.
    ASSERT_FALSE(get("/api/status").second["busy"].get<bool>());
    ASSERT_TRUE(loadlearnedweights({VORN_LEARNED_WEIGHTS_PATH}, [](const char*) {}));
    std::tie(status, before) = get("/api/settings");
    EXPECT_EQ(before["learned"], true);
    auto [set, body] = post("/api/settings", R"({"evaluation": 1})");
    ASSERT_EQ(set, 200) << body.dump();
    EXPECT_EQ(body["evaluation"], 1);
    EXPECT_EQ(get("/api/settings").second["evaluation"], 1);
    EXPECT_NE(analysedstatic(fen), handtuned);
    ASSERT_EQ(post("/api/settings", R"({"evaluation": 0})").first, 200);
    EXPECT_EQ(analysedstatic(fen), handtuned);
    resetevaluationchoice();
}

// PDN through the server's reader and writer: a file's games with their
// comments, marks and side lines, each move with its position; written back
// from what the page holds, it reads back the same.
TEST_F(ServeApi, PdnIsReadAndWrittenByTheServer) {
    const std::string text =
        "[Event \"Club\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n[Result \"*\"]\n\n"
        "{Before.} 1. 11-15! $1 23-19 {a comment} (22-18 15x22 25x18) 2. 8-11 22-17 *\n\n"
        "1. 11-15 23-19 2. 18-22 *\n";
    auto [status, body] = post("/api/pdn/read", json{{"text", text}}.dump());
    ASSERT_EQ(status, 200) << body.dump();
    ASSERT_EQ(body["games"].size(), 2u);
    const json g = body["games"][0];
    EXPECT_EQ(g["name"], "game 1 (Club: Smith - Jones)");
    EXPECT_EQ(g["fen"], "B:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(g["tags"][0], json({"Event", "Club"}));
    EXPECT_EQ(g["comments"], json({"Before."}));
    EXPECT_EQ(g["result"], "*");
    EXPECT_EQ(g["sound"], true);
    ASSERT_EQ(g["moves"].size(), 4u);
    EXPECT_EQ(g["moves"][0]["text"], "11-15");
    EXPECT_EQ(g["moves"][0]["mark"], "!");
    EXPECT_EQ(g["moves"][0]["nags"], json({1}));
    EXPECT_EQ(g["moves"][0]["path"], json({11, 15}));
    EXPECT_EQ(g["moves"][1]["comments"], json({"a comment"}));
    const json& side = g["moves"][1]["variations"][0];
    ASSERT_EQ(side["moves"].size(), 3u);
    EXPECT_EQ(side["moves"][1]["text"], "15x22");
    EXPECT_EQ(side["moves"][1]["path"], json({15, 22}));
    EXPECT_EQ(side["moves"][2]["fen"], "B:W18,21,23,24,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12");
    const json bad = body["games"][1];
    EXPECT_EQ(bad["sound"], false);
    EXPECT_EQ(bad["moves"].size(), 2u);
    EXPECT_EQ(bad["problems"][0]["message"], "game 2: 2. 18-22: no piece on 18 (line 8)");

    // The game as the page sends it back: the same game.
    json game = {{"tags", g["tags"]}, {"fen", g["fen"]}, {"comments", g["comments"]}, {"moves", g["moves"]},
                 {"result", g["result"]}};
    std::tie(status, body) = post("/api/pdn/write", game.dump());
    ASSERT_EQ(status, 200) << body.dump();
    const std::string written = body["text"];
    EXPECT_NE(written.find("{Before.} 1. 11-15! $1 23-19 {a comment} (1... 22-18 2. 15x22 25x18) 2. 8-11\n22-17 *"),
              std::string::npos)
        << written;
    std::tie(status, body) = post("/api/pdn/read", json{{"text", written}}.dump());
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body["games"][0]["moves"], g["moves"]);

    // From a position: the FEN and SetUp tags come from "fen"; moves need
    // only their text.
    json fromfen = {{"tags", json::array({json::array({"Event", "e"}), json::array({"FEN", "B:W1:B2"})})},
                    {"fen", "W:W18,K30:B1,2,3,K9"},
                    {"moves", json::array({json{{"text", "18-14"}, {"comments", json::array({"across  \n lines"})}}})},
                    {"result", "0-1"}};
    std::tie(status, body) = post("/api/pdn/write", fromfen.dump());
    ASSERT_EQ(status, 200) << body.dump();
    EXPECT_EQ(body["text"], "[Event \"e\"]\n[SetUp \"1\"]\n[FEN \"W:W18,K30:B1,2,3,K9\"]\n\n1... 18-14 {across lines} 0-1\n\n");

    struct badwrite {
        const char* name;
        json request;
        const char* message;
    };
    const badwrite cases[] = {
        {"no position", json{{"moves", json::array()}}, "\"fen\""},
        {"an illegal move", json{{"fen", "start"}, {"moves", json::array({json{{"text", "22-18"}}})}}, "not legal"},
        {"an illegal move in a side line",
         json{{"fen", "start"},
              {"moves", json::array({json{{"text", "11-15"},
                                          {"variations", json::array({json{{"moves", json::array({json{{"text", "11-16"}}, json{{"text", "16-20"}}})}}})}}})}},
         "\"16-20\" of a side line is not legal"},
        {"a mark that is none", json{{"fen", "start"}, {"moves", json::array({json{{"text", "11-15"}, {"mark", "!!!"}}})}},
         "not a move strength mark"},
        {"a result that is none", json{{"fen", "start"}, {"result", "2-1"}}, "\"result\""},
        {"a tag name with a space", json{{"fen", "start"}, {"tags", json::array({json::array({"A B", "x"})})}}, "not a word"},
        {"an unknown member", json{{"fen", "start"}, {"players", "x"}}, "players"},
    };
    for (const badwrite& c : cases) {
        std::tie(status, body) = post("/api/pdn/write", c.request.dump());
        EXPECT_EQ(status, 400) << c.name;
        EXPECT_NE(body["error"].get<std::string>().find(c.message), std::string::npos) << c.name << ": " << body["error"];
    }
    std::tie(status, body) = post("/api/pdn/read", R"({"text": 3})");
    EXPECT_EQ(status, 400);
    std::tie(status, body) = post("/api/pdn/read", R"({"text": "nothing here"})");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body["games"][0]["sound"], false);
}

// A PDN text beyond the body limit (a club's file of thousands of games) is
// read one game at a time: the list of all its games and the one asked for
// in full. Without naming a game it is refused with a message that says to.
TEST_F(ServeApi, ALargePdnTextIsReadOneGameAtATime) {
    const std::string game = "[Event \"Club\"]\n[Black \"Smith\"]\n[White \"Jones\"]\n\n"
                             "1. 11-15 23-19 2. 8-11 22-17 {a comment} 3. 4-8 17-13 1/2-1/2\n\n";
    std::string text;
    while (text.size() <= BODYLIMIT) text += game;
    const size_t count = text.size() / game.size() + 1;
    text += "[Event \"Last\"]\n\n1. 11-15 23-19 2. 18-22 *\n";

    auto [status, body] = post("/api/pdn/read", json{{"text", text}}.dump());
    EXPECT_EQ(status, 400);
    EXPECT_NE(body["error"].get<std::string>().find("\"game\""), std::string::npos) << body.dump();

    std::tie(status, body) = post("/api/pdn/read", json{{"text", text}, {"game", count}}.dump());
    ASSERT_EQ(status, 200) << body.dump().substr(0, 400);
    ASSERT_EQ(body["list"].size(), count);
    EXPECT_EQ(body["list"][0], json({{"number", 1}, {"name", "game 1 (Club: Smith - Jones)"}, {"result", "1/2-1/2"},
                                    {"plies", 6}, {"sound", true}}));
    EXPECT_EQ(body["list"][count - 1]["sound"], false);
    EXPECT_EQ(body["game"]["number"], count);
    EXPECT_EQ(body["game"]["name"], "game " + std::to_string(count) + " (Last)");
    EXPECT_EQ(body["game"]["moves"].size(), 2u);
    EXPECT_EQ(body["game"]["problems"][0]["text"], "2. 18-22: no piece on 18");

    // The same game of a short text, read whole, is the game asked for.
    const json whole = post("/api/pdn/read", json{{"text", game}}.dump()).second;
    std::tie(status, body) = post("/api/pdn/read", json{{"text", text}, {"game", 2}}.dump());
    ASSERT_EQ(status, 200);
    json second = body["game"];
    second["number"] = 1;
    second["name"] = whole["games"][0]["name"];
    EXPECT_EQ(second.dump(), whole["games"][0].dump());

    struct badgame {
        json number;
        const char* message;
    };
    const badgame cases[] = {
        {0, "from 1 to "},
        {count + 1, "from 1 to "},
        {"1", "from 1 to "},
        {1.5, "from 1 to "},
    };
    for (const badgame& c : cases) {
        std::tie(status, body) = post("/api/pdn/read", json{{"text", text}, {"game", c.number}}.dump());
        EXPECT_EQ(status, 400) << c.number;
        EXPECT_NE(body["error"].get<std::string>().find(c.message), std::string::npos) << body.dump();
    }
    // A text with no game in it: an empty list.
    std::tie(status, body) = post("/api/pdn/read", json{{"text", ""}, {"game", 1}}.dump());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, json({{"list", json::array()}, {"game", nullptr}}));

    // The route's own limit, and the one of every other route.
    const std::string far(PDNBODYLIMIT + 1, ' ');
    std::tie(status, body) = post("/api/pdn/read", json{{"text", far}, {"game", 1}}.dump());
    EXPECT_EQ(status, 400);
    EXPECT_NE(body["error"].get<std::string>().find("larger than " + std::to_string(PDNBODYLIMIT)), std::string::npos)
        << body.dump();
    std::tie(status, body) = post("/api/pdn/write", json{{"fen", "start"}, {"tags", {{"Event", text}}}}.dump());
    EXPECT_EQ(status, 400);
    EXPECT_NE(body["error"].get<std::string>().find("larger than " + std::to_string(BODYLIMIT)), std::string::npos)
        << body.dump();
}

}  // namespace
}  // namespace vorn::serve
