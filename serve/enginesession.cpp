// The one engine of the process, driven through its C interface.
#include "serve/enginesession.h"

#include <atomic>
#include <chrono>

#include "game/askmove.h"
#include "interface/hostboard.h"

namespace vorn::serve {
namespace {

// The record lives for the whole process: the analysis thread may still
// read it while static objects are destroyed.
sessionstate& makesession() {
    static sessionstate* s = new sessionstate;
    return *s;
}

void setplaynow(int value) { std::atomic_ref<int>(session.playnow).store(value, std::memory_order_relaxed); }

double secondssince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whether game goes on from the game the engine last played in: that game
// is where game begins.
bool continues(const std::vector<position>& game) {
    const std::vector<position>& last = session.lastgame;
    if (last.empty() || last.size() > game.size()) return false;
    for (size_t i = 0; i < last.size(); ++i) {
        if (!(last[i] == game[i]) || last[i].color != game[i].color) return false;
    }
    return true;
}

void keepstatus(const char* text) {
    std::lock_guard<std::mutex> hold(session.statuslock);
    session.statuscopy = text;
}

// The engine's watcher: called on the search's thread after each line.
void heardstatus(const char* text, void*) { keepstatus(text); }

// Before a search, on the thread that will search.
void clearstatus() {
    session.status[0] = '\0';
    keepstatus("");
}

// After a search, on the thread that searched: the text as it ended.
std::string endedstatus() {
    session.status[VORN_STATUSTEXTSIZE - 1] = '\0';
    keepstatus(session.status);
    return session.status;
}

void joinanalysis() {
    if (session.analysis.joinable()) session.analysis.join();
}

}  // namespace

sessionstate& session = makesession();

void initsession(const engineapi& api) {
    resetsession();
    session.api = api;
    if (session.api.watchstatus) session.api.watchstatus(heardstatus, nullptr);
    // The engine initialises on its first getmove, allocating and clearing
    // its table, and a stop cannot cut that short: the server makes that
    // first move itself, so that no page waits for it.
    int board[8][8] = {};
    positiontoboard(startposition(), board);
    session.api.getmove(board, BLACK, 0.001, session.status, &session.playnow, 1);
    clearstatus();
}

void resetsession() {
    double waited = 0;
    bool idle = false;
    stopsearch(60000, waited, idle);
    joinanalysis();
    std::lock_guard<std::mutex> hold(session.lock);
    session.lastgame.clear();
    session.analysisdone = false;
    session.analysisresult.clear();
    session.playnow = 0;
    session.status[0] = '\0';
    keepstatus("");
}

bool begintask(const char* task, std::string& holder) {
    std::lock_guard<std::mutex> hold(session.lock);
    if (session.task != nullptr) {
        holder = session.task;
        return false;
    }
    session.task = task;
    return true;
}

void endtask() {
    {
        std::lock_guard<std::mutex> hold(session.lock);
        session.task = nullptr;
    }
    session.changed.notify_all();
}

std::string currenttask() {
    std::lock_guard<std::mutex> hold(session.lock);
    return session.task ? session.task : "";
}

std::string livestatus() {
    std::lock_guard<std::mutex> hold(session.statuslock);
    return session.statuscopy;
}

enginereply sessionmove(const std::vector<position>& game, double seconds) {
    enginereply r;
    const int info = continues(game) ? 0 : 1;  // 1: a new game begins
    clearstatus();
    const auto start = std::chrono::steady_clock::now();
    const enginemove answer = askmove(session.api.getmove, game.back(), seconds, info, &session.playnow);
    r.searchseconds = secondssince(start);
    r.claim = answer.claim;
    r.after = answer.after;
    keepstatus(answer.status.c_str());
    r.status = answer.status;
    session.lastgame = game;
    session.lastgame.push_back(r.after);
    return r;
}

void startanalysis(const position& p) {
    joinanalysis();
    {
        // The stream of the analysis before may still be reading these.
        std::lock_guard<std::mutex> hold(session.lock);
        session.analysisdone = false;
        session.analysisresult.clear();
    }
    keepstatus("");
    // The analysis plays a move on a board of its own; the game the engine
    // remembers is no longer the page's.
    session.lastgame.clear();
    // The thread gives the task back under the session's lock: holding it
    // while the thread is stored, a short analysis cannot end its task, and
    // let the next analysis start, before it is stored here to be joined.
    std::lock_guard<std::mutex> storing(session.lock);
    session.analysis = std::thread([p] {
        const vorn_position q{p.blackmen, p.blackkings, p.whitemen, p.whitekings, p.color};
        int evaluation = 0;
        session.api.analyze(&q, nullptr, VORN_ANALYZE_DEPTH, 1, 0, &evaluation);
        int board[8][8] = {};
        positiontoboard(p, board);
        clearstatus();
        session.api.getmove(board, p.color, ANALYSISSECONDS, session.status, &session.playnow, 1);
        const std::string result = endedstatus();
        {
            std::lock_guard<std::mutex> hold(session.lock);
            session.staticevaluation = evaluation;
            session.analysisresult = result;
            session.analysisdone = true;
            session.task = nullptr;
        }
        session.changed.notify_all();
    });
}

bool analysisended(std::string& result) {
    std::lock_guard<std::mutex> hold(session.lock);
    if (!session.analysisdone) return false;
    result = session.analysisresult;
    return true;
}

bool stopsearch(int waitmilliseconds, double& waitedmilliseconds, bool& idle) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(waitmilliseconds);
    std::unique_lock<std::mutex> hold(session.lock);
    const bool searching = session.task != nullptr;
    // The engine clears the flag when a search begins: it is raised again
    // until the engine is idle, so that a stop just before a search starts
    // is not lost.
    while (session.task != nullptr && std::chrono::steady_clock::now() < deadline) {
        setplaynow(1);
        session.changed.wait_for(hold, std::chrono::milliseconds(2));
    }
    idle = session.task == nullptr;
    waitedmilliseconds = 1000 * secondssince(start);
    return searching;
}

std::vector<analysedmove> bestlines(const position& p, double seconds) {
    if (session.api.analysemoves == nullptr) return {};
    session.lastgame.clear();
    return session.api.analysemoves(p, VORN_ANALYZE_TIME, 0, seconds);
}

int enginecommand(const std::string& command, std::string& reply) {
    char text[VORN_REPLYSIZE] = "";
    const int result = session.api.enginecommand(command.c_str(), text);
    text[VORN_REPLYSIZE - 1] = '\0';
    reply = text;
    return result;
}

bool learnedevaluationloaded() {
    if (session.api.learnedloaded != nullptr) return session.api.learnedloaded();
    std::string about;
    enginecommand("about", about);
    return about.find("Evaluating with the learned weights") != std::string::npos;
}

}  // namespace vorn::serve

namespace vorn::serve {

bool databaseview(const position& p, databaseanswer& answer, bool& offered) {
    answer = databaseanswer{};
    offered = session.api.databaseview != nullptr;
    return offered && session.api.databaseview(p, answer);
}

}  // namespace vorn::serve
