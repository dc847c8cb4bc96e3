// The server of the serve tests: started in this process on a free port of
// the loopback address with the engine's exports linked in, once for a
// whole suite, and stopped after it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "eval/learned/learnedeval.h"
#include "interface/analyzelines.h"
#include "interface/statuswatch.h"
#include "interface/vorn.h"
#include "serve/enginesession.h"
#include "serve/server.h"

namespace vorn::serve::testing {

struct runningserver {
    std::thread thread;
    int port = 0;  // 0 when it did not start
};

// Starts the server; returns once it listens (or after 20 s without).
inline void startserver(runningserver& s) {
    initsession(engineapi{::getmove, ::enginecommand, ::analyze, vorn::watchstatus, vorn::analysemoves,
                          vorn::learnedweightsloaded, localdatabaseview});
    std::mutex m;
    std::condition_variable ready;
    int found = 0;
    s.thread = std::thread([&] {
        std::string error;
        serveroptions options;
        options.port = 0;
        runserver(
            options,
            [&](int p) {
                std::lock_guard<std::mutex> hold(m);
                found = p;
                ready.notify_all();
            },
            error);
    });
    std::unique_lock<std::mutex> hold(m);
    ready.wait_for(hold, std::chrono::seconds(20), [&] { return found != 0; });
    s.port = found;
}

inline void stopserver(runningserver& s) {
    vorn::serve::stopserver();
    s.thread.join();
    resetsession();
}

}  // namespace vorn::serve::testing
