// vorn serve under load: sixteen clients of our own keep sixteen loopback
// connections busy with the page's requests (the moves of a position, the
// engine's move, an analysis, a stop) mixed with malformed, mistyped and
// oversized ones. Every answer must be one the server can give for that
// request, every move of the engine legal, the process's resident memory
// must settle after the first seconds, and the server must still answer at
// the end. VORN_LOAD_SECONDS sets the length of the run (20 s by default).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/moves.h"
#include "interface/statuswatch.h"
#include "interface/vorn.h"
#include "serve/api.h"
#include "serve/enginesession.h"
#include "serve/server.h"
#include "tests/serve/runningserver.h"

namespace vorn::serve {
namespace {

using nlohmann::json;
using clock = std::chrono::steady_clock;

constexpr int CLIENTS = 16;
constexpr double DEFAULTSECONDS = 20;
// A bound on the requests of one client, whatever the machine's speed.
constexpr int MAXREQUESTSPERCLIENT = 20000;
// The engine's time for a move.
constexpr double MOVESECONDS = 0.05;
// Status events an analysis client reads before it hangs up.
constexpr int ANALYSISEVENTS = 3;
// Growth of the resident memory allowed after the first part of the run:
// generous, for the allocator's arenas of many threads; the sanitizers keep
// freed memory aside for a while and shadow what is used.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr long long SETTLEDGROWTHBYTES = 320ll << 20;
#else
constexpr long long SETTLEDGROWTHBYTES = 96ll << 20;
#endif
constexpr auto SAMPLEINTERVAL = std::chrono::milliseconds(250);
// Failures kept in full per client; the rest are only counted.
constexpr size_t FAILURESKEPT = 8;

enum requestkind { MOVES, MOVE, ANALYZE, STOP, BADJSON, WRONGTYPE, OVERSIZED, FAROVERSIZED, KINDS };

struct kindrule {
    const char* name;
    int weight;                  // its share of the mix
    std::array<int, 2> answers;  // the statuses the server can send it (0: none)
};
constexpr kindrule KINDRULES[KINDS] = {
    {"POST /api/moves", 30, {200, 0}},      {"POST /api/move", 20, {200, 409}},
    {"GET /api/analyze", 8, {200, 409}},    {"POST /api/stop", 8, {200, 0}},
    {"malformed JSON", 12, {400, 0}},       {"wrong content type", 10, {400, 0}},
    {"body beyond the limit", 8, {400, 0}}, {"body far beyond the limit", 4, {400, 0}},
};
// Every status any request of the mix may get.
const std::set<int> ANSWERSOFTHEMIX = {200, 400, 409};

constexpr const char* MALFORMED[] = {
    R"({"fen": "start")",
    R"({"fen": })",
    R"({fen: "start"})",
    "{",
    "[",
    R"({"fen": "start"}})",
    "",
    "\xff\xfe{}",
    R"({"fen": "start", "history": [})",
    R"({"fen": "start" "time": 1})",
};

double loadseconds() {
    const char* text = std::getenv("VORN_LOAD_SECONDS");
    if (text == nullptr || *text == '\0') return DEFAULTSECONDS;
    const double s = std::strtod(text, nullptr);
    return s >= 1 && s <= 600 ? s : DEFAULTSECONDS;
}

long long residentbytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Positions of random games from the start, each with a move to make.
std::vector<position> positionpool(std::mt19937& rng, int count) {
    std::vector<position> pool;
    while (static_cast<int>(pool.size()) < count) {
        position p = startposition();
        const int plies = static_cast<int>(rng() % 40);
        movelist list;
        for (int i = 0; i < plies; ++i) {
            const int n = legalmoves(p, list);
            if (n == 0) break;
            const position next = aftermove(p, list.moves[rng() % static_cast<unsigned>(n)]);
            if (legalmoves(next, list) == 0) break;
            p = next;
        }
        pool.push_back(p);
    }
    return pool;
}

// The position texts of every legal successor of p.
std::set<std::string> successors(const position& p) {
    movelist list;
    const int n = legalmoves(p, list);
    std::set<std::string> texts;
    for (int i = 0; i < n; ++i) texts.insert(positiontext(aftermove(p, list.moves[i])));
    return texts;
}

// What one client saw.
struct clientrecord {
    std::array<std::vector<double>, KINDS> milliseconds;  // the latencies of answered requests
    std::array<int, KINDS> unanswered{};
    std::array<std::map<int, int>, KINDS> answers;  // per kind, the count of each status
    std::vector<std::string> failures;
    int failurecount = 0;
    int enginemoves = 0;
    std::set<int> statuses;

    void fail(const std::string& what) {
        ++failurecount;
        if (failures.size() < FAILURESKEPT) failures.push_back(what);
    }
};

struct loadtarget {
    int port = 0;
    clock::time_point deadline;
    const std::vector<position>* pool = nullptr;
    const std::string* oversized = nullptr;
    const std::string* faroversized = nullptr;
};

requestkind pickkind(std::mt19937& rng) {
    int total = 0;
    for (const kindrule& r : KINDRULES) total += r.weight;
    int roll = static_cast<int>(rng() % static_cast<unsigned>(total));
    for (int k = 0; k < KINDS; ++k) {
        roll -= KINDRULES[k].weight;
        if (roll < 0) return static_cast<requestkind>(k);
    }
    return MOVES;
}

bool allowed(requestkind kind, int status) {
    const auto& a = KINDRULES[kind].answers;
    return std::find(a.begin(), a.end(), status) != a.end();
}

// The checks of each answer's body; an empty text when it is right.
std::string checkrefusal(int status, const json& body) {
    if (!body.is_object() || !body["error"].is_string() || body["error"].get<std::string>().empty()) {
        return "a refusal without an error text: " + body.dump();
    }
    if (status == 409 && body["error"].get<std::string>().find("busy") == std::string::npos) {
        return "a 409 that does not say the engine is busy: " + body.dump();
    }
    return "";
}

std::string checkmoves(const position& p, const json& body) {
    const std::set<std::string> legal = successors(p);
    if (!body["moves"].is_array() || body["moves"].size() != legal.size()) {
        return "the moves of " + positiontext(p) + " are not its " + std::to_string(legal.size()) + " legal moves";
    }
    std::set<std::string> seen;
    for (const json& m : body["moves"]) {
        if (!m["fen"].is_string() || !legal.count(m["fen"].get<std::string>()) ||
            !seen.insert(m["fen"].get<std::string>()).second) {
            return "a move of " + positiontext(p) + " that is not legal: " + m.dump();
        }
    }
    return "";
}

std::string checkenginemove(const position& p, const json& body) {
    if (!body["fen"].is_string() || !successors(p).count(body["fen"].get<std::string>())) {
        return "the engine's move from " + positiontext(p) + " is not legal: " + body.dump();
    }
    if (!body["move"].is_string() || !body["status"].is_string())
        return "an engine move without its text: " + body.dump();
    return "";
}

std::string checkstop(const json& body) {
    if (!body["stopped"].is_boolean() || !body["idle"].is_boolean())
        return "a stop answer without its flags: " + body.dump();
    return "";
}

struct exchange {
    int status = 0;  // 0: no answer
    double milliseconds = 0;
    std::string problem;
    std::string answer;  // the start of the answer's body, for a report
};

double since(clock::time_point start) {
    return std::chrono::duration<double, std::milli>(clock::now() - start).count();
}

// A POST and its answer checked by the kind's rule and, when it was
// accepted, by check.
template <typename check>
exchange postandcheck(httplib::Client& c, const char* path, const std::string& body, const char* type,
                      const check& accepted) {
    exchange e;
    const auto start = clock::now();
    auto res = c.Post(path, body, type);
    e.milliseconds = since(start);
    if (!res) {
        e.problem = std::string("no answer to ") + path + ": " + httplib::to_string(res.error());
        return e;
    }
    e.status = res->status;
    e.answer = res->body.substr(0, 200);
    const json answer = json::parse(res->body, nullptr, false);
    if (!answer.is_object()) {
        e.problem = std::string("an answer to ") + path + " that is not a JSON object";
    } else if (e.status == 200) {
        e.problem = accepted(answer);
    } else {
        e.problem = checkrefusal(e.status, answer);
    }
    return e;
}

// An analysis: the first status events of the stream, then the client hangs
// up (the server must end the analysis). The latency is that of the first
// event, or of the refusal.
exchange analyse(httplib::Client& c, const position& p) {
    exchange e;
    std::string stream;
    bool eventstream = false;
    int events = 0;
    const auto start = clock::now();
    const std::string path = "/api/analyze?fen=" + httplib::detail::encode_query_param(positiontext(p));
    auto res = c.Get(
        path.c_str(),
        [&](const httplib::Response& r) {
            e.status = r.status;
            eventstream = r.get_header_value("Content-Type").rfind("text/event-stream", 0) == 0;
            return true;
        },
        [&](const char* data, size_t size) {
            stream.append(data, size);
            if (!eventstream) return true;
            const int before = events;
            events = 0;
            for (size_t at = stream.find("event: "); at != std::string::npos; at = stream.find("event: ", at + 1))
                ++events;
            if (before == 0 && events > 0) e.milliseconds = since(start);
            return events < ANALYSISEVENTS && stream.find("event: done") == std::string::npos;
        });
    if (e.milliseconds == 0) e.milliseconds = since(start);
    if (e.status == 0) {
        e.problem = "no answer to an analysis: " + httplib::to_string(res.error());
    } else if (e.status == 200) {
        const size_t data = stream.find("\ndata: ");
        const size_t end = data == std::string::npos ? data : stream.find('\n', data + 7);
        const json first =
            end == std::string::npos ? json() : json::parse(stream.substr(data + 7, end - data - 7), nullptr, false);
        if (!eventstream || !first.is_object() || !first["text"].is_string()) {
            e.problem = "an analysis stream without a status event: " + stream.substr(0, 200);
        }
    } else {
        e.answer = stream.substr(0, 200);
        e.problem = checkrefusal(e.status, json::parse(stream, nullptr, false));
    }
    return e;
}

std::string malformedbody(std::mt19937& rng) {
    const size_t listed = std::size(MALFORMED);
    const size_t pick = rng() % (listed + 1);
    if (pick < listed) return MALFORMED[pick];
    // A cut valid request with a byte changed.
    std::string body = R"({"fen": "start", "history": ["start"], "time": 0.05})";
    body.resize(1 + rng() % (body.size() - 1));
    body[rng() % body.size()] = static_cast<char>(rng() % 256);
    if (body.front() != '{') body.front() = '{';
    return body;
}

exchange onerequest(httplib::Client& c, requestkind kind, std::mt19937& rng, const loadtarget& t) {
    const position& p = (*t.pool)[rng() % t.pool->size()];
    const std::string fen = json{{"fen", positiontext(p)}}.dump();
    switch (kind) {
        case MOVES:
            return postandcheck(c, "/api/moves", fen, "application/json",
                                [&](const json& a) { return checkmoves(p, a); });
        case MOVE: {
            const std::string body = json{{"fen", positiontext(p)}, {"time", MOVESECONDS}}.dump();
            return postandcheck(c, "/api/move", body, "application/json",
                                [&](const json& a) { return checkenginemove(p, a); });
        }
        case ANALYZE:
            return analyse(c, p);
        case STOP:
            return postandcheck(c, "/api/stop", "{}", "application/json", checkstop);
        case BADJSON: {
            const char* path = rng() % 2 ? "/api/moves" : "/api/move";
            return postandcheck(c, path, malformedbody(rng), "application/json",
                                [](const json&) { return std::string("accepted"); });
        }
        case WRONGTYPE: {
            const char* type = rng() % 2 ? "text/plain" : "application/x-www-form-urlencoded";
            return postandcheck(c, "/api/move", fen, type, [](const json&) { return std::string("accepted"); });
        }
        case OVERSIZED:
            return postandcheck(c, "/api/moves", *t.oversized, "application/json",
                                [](const json&) { return std::string("accepted"); });
        case FAROVERSIZED:
            return postandcheck(c, "/api/move", *t.faroversized, "application/json",
                                [](const json&) { return std::string("accepted"); });
        case KINDS:
            break;
    }
    return exchange{};
}

void runclient(int number, const loadtarget& t, clientrecord& record) {
    std::mt19937 rng(1000u + static_cast<unsigned>(number));
    httplib::Client c("127.0.0.1", t.port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(30, 0);
    c.set_write_timeout(30, 0);
    for (int i = 0; i < MAXREQUESTSPERCLIENT && clock::now() < t.deadline; ++i) {
        const requestkind kind = pickkind(rng);
        const exchange e = onerequest(c, kind, rng, t);
        if (e.status == 0) {
            ++record.unanswered[kind];
            record.fail(std::string(KINDRULES[kind].name) + ": " + e.problem);
            continue;
        }
        record.milliseconds[kind].push_back(e.milliseconds);
        record.statuses.insert(e.status);
        ++record.answers[kind][e.status];
        if (!allowed(kind, e.status)) {
            record.fail(std::string(KINDRULES[kind].name) + " got " + std::to_string(e.status) + ": " + e.answer +
                        e.problem);
        } else if (!e.problem.empty()) {
            record.fail(std::string(KINDRULES[kind].name) + ": " + e.problem);
        }
        if (kind == MOVE && e.status == 200) ++record.enginemoves;
    }
}

// The resident memory, sampled until told to stop.
struct memorysamples {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::vector<std::pair<double, long long>> samples;  // seconds since the start, bytes
};

void samplememory(memorysamples& m, clock::time_point start) {
    std::unique_lock<std::mutex> hold(m.lock);
    while (!m.stop) {
        m.samples.emplace_back(std::chrono::duration<double>(clock::now() - start).count(), residentbytes());
        m.wake.wait_for(hold, SAMPLEINTERVAL);
    }
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void printlatencies(const std::vector<clientrecord>& records, double seconds) {
    std::printf("load: %d clients for %.0f s\n", CLIENTS, seconds);
    std::printf("  %-28s %8s %8s %8s %8s %8s %8s  %s\n", "request", "served", "p50 ms", "p90 ms", "p99 ms", "max ms",
                "lost", "statuses");
    size_t all = 0;
    for (int k = 0; k < KINDS; ++k) {
        std::vector<double> v;
        int lost = 0;
        std::map<int, int> answers;
        for (const clientrecord& r : records) {
            v.insert(v.end(), r.milliseconds[k].begin(), r.milliseconds[k].end());
            lost += r.unanswered[k];
            for (const auto& [status, n] : r.answers[k]) answers[status] += n;
        }
        all += v.size();
        std::string statuses;
        for (const auto& [status, n] : answers) {
            char item[32];
            std::snprintf(item, sizeof item, " %d:%d", status, n);
            statuses += item;
        }
        std::printf("  %-28s %8zu %8.1f %8.1f %8.1f %8.1f %8d %s\n", KINDRULES[k].name, v.size(), percentile(v, 0.5),
                    percentile(v, 0.9), percentile(v, 0.99), v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()),
                    lost, statuses.c_str());
    }
    std::printf("  %zu requests served, %.0f a second\n", all, static_cast<double>(all) / seconds);
}

class ServeLoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testing::startserver(server);
        port = server.port;
    }
    static void TearDownTestSuite() { testing::stopserver(server); }

    static inline testing::runningserver server;
    static inline int port = 0;
};

TEST_F(ServeLoad, SixteenClientsGetValidAnswersLegalMovesAndMemorySettles) {
    ASSERT_NE(port, 0) << "the server did not start";
    const double seconds = loadseconds();
    std::mt19937 rng(26);
    const std::vector<position> pool = positionpool(rng, 64);
    const std::string oversized = "{\"fen\": \"" + std::string(BODYLIMIT, ' ') + "start\"}";
    const std::string faroversized(8 * BODYLIMIT, '[');

    const long long before = residentbytes();
    const auto start = clock::now();
    loadtarget target{port, start + std::chrono::milliseconds(static_cast<long long>(seconds * 1000)), &pool,
                      &oversized, &faroversized};
    memorysamples memory;
    std::thread sampler([&] { samplememory(memory, start); });
    std::vector<clientrecord> records(CLIENTS);
    std::vector<std::thread> clients;
    for (int i = 0; i < CLIENTS; ++i) clients.emplace_back([&, i] { runclient(i, target, records[i]); });
    for (std::thread& t : clients) t.join();
    {
        std::lock_guard<std::mutex> hold(memory.lock);
        memory.stop = true;
    }
    memory.wake.notify_all();
    sampler.join();
    const long long after = residentbytes();

    printlatencies(records, seconds);
    int enginemoves = 0;
    std::set<int> statuses;
    for (const clientrecord& r : records) {
        enginemoves += r.enginemoves;
        statuses.insert(r.statuses.begin(), r.statuses.end());
        EXPECT_EQ(r.failurecount, 0) << "the first: " << (r.failures.empty() ? "" : r.failures.front());
        for (const std::string& f : r.failures) std::printf("  failed: %s\n", f.substr(0, 300).c_str());
    }
    for (int k = 0; k < KINDS; ++k) {
        size_t served = 0;
        for (const clientrecord& r : records) served += r.milliseconds[k].size();
        EXPECT_GT(served, 0u) << KINDRULES[k].name << " was never answered";
    }
    for (int s : statuses) EXPECT_TRUE(ANSWERSOFTHEMIX.count(s)) << "status " << s;
    EXPECT_GT(enginemoves, 0) << "the engine never moved";

    // The memory after the first quarter of the run (and at least two
    // seconds, when tables and arenas fill) is the reference it must stay near.
    const double settle = std::max(2.0, seconds / 4);
    long long reference = 0, peak = 0;
    for (const auto& [t, bytes] : memory.samples) {
        if (t <= settle)
            reference = bytes;
        else
            peak = std::max(peak, bytes);
    }
    peak = std::max(peak, after);
    std::printf("  resident memory: %lld MB before, %lld MB at %.0f s, %lld MB at the most after that, %lld MB after\n",
                before >> 20, reference >> 20, settle, peak >> 20, after >> 20);
    EXPECT_LT(peak - reference, SETTLEDGROWTHBYTES);

    // Still serving: an analysis that a client left winds down, then the
    // engine moves again.
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    auto stopped = c.Post("/api/stop", "{}", "application/json");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->status, 200);
    EXPECT_TRUE(json::parse(stopped->body)["idle"].get<bool>());
    auto moved = c.Post("/api/move", R"({"fen": "start", "time": 0.05})", "application/json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 200) << moved->body;
    auto status = c.Get("/api/status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
}

// A request refused for its type or its host still has its body read: on a
// kept connection the next request is answered as itself, not mistaken for
// the refused body's bytes.
TEST_F(ServeLoad, ARefusedRequestsBodyIsNotReadAsTheNextRequest) {
    ASSERT_NE(port, 0) << "the server did not start";
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_read_timeout(30, 0);
    const std::string body = R"({"fen": "start", "history": ["start"]})";
    const httplib::Headers foreign = {{"Host", "vorn.example:8123"}};
    for (int i = 0; i < 200; ++i) {
        auto refused =
            i % 2 ? c.Post("/api/moves", body, "text/plain") : c.Post("/api/moves", foreign, body, "application/json");
        ASSERT_TRUE(refused) << i;
        EXPECT_EQ(refused->status, 400) << i;
        auto next = c.Post("/api/moves", body, "application/json");
        ASSERT_TRUE(next) << i;
        ASSERT_EQ(next->status, 200) << i << ": " << next->body;
    }
}

}  // namespace
}  // namespace vorn::serve
