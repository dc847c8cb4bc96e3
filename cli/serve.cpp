// vorn serve: a board in the browser. A small web server on this machine
// whose page plays against the engine or watches it analyse; the engine is
// driven through its exports, as a host drives it.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <thread>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/runsettings.h"
#include "eval/learned/learnedeval.h"
#include "interface/analyzelines.h"
#include "interface/statuswatch.h"
#include "interface/vorn.h"
#include "log/console.h"
#include "serve/enginesession.h"
#include "serve/server.h"

namespace vorn::cli {

int servecommand(const arguments& args) {
    serve::serveroptions options;
    CLI::App app{"A board in the browser: play against Vorn or watch it analyse. Its searches use the stored\n"
                 "settings, or the flags' values for this run.",
                 "vorn serve"};
    setupcommand(app, "vorn serve --port 8123");
    runsettings run;
    app.add_option("--port", options.port, "the port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--bind", options.bind, "the address to listen on; only requests to its names are answered")
        ->type_name("ADDRESS")
        ->capture_default_str();
    addsettingoptions(app, run);
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    if (const int status = applysettings(run); status != 0) return status;

    // Ctrl-C and SIGTERM end the server on a thread of their own; every other
    // thread leaves them blocked.
    sigset_t stopsignals;
    sigemptyset(&stopsignals);
    sigaddset(&stopsignals, SIGINT);
    sigaddset(&stopsignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopsignals, nullptr);
    std::thread watcher([stopsignals] {
        int signal = 0;
        sigwait(&stopsignals, &signal);
        if (signal == SIGINT || signal == SIGTERM) serve::stopserver();
    });

    serve::initsession(
        serve::engineapi{getmove, enginecommand, analyze, watchstatus, analysemoves, learnedweightsloaded,
                         serve::localdatabaseview});
    // The engine reports its initialisation without ending the line.
    consolewrite("\n");
    std::string error;
    const bool served = serve::runserver(
        options,
        [&options](int port) {
            const bool v6 = options.bind.find(':') != std::string::npos;
            std::printf("Vorn serves its board at http://%s%s%s:%d/ (Ctrl-C ends it)\n", v6 ? "[" : "",
                        options.bind.c_str(), v6 ? "]" : "", port);
            std::fflush(stdout);
        },
        error);
    if (!served) std::fprintf(stderr, "vorn: %s\n", error.c_str());
    serve::resetsession();
    // The watcher waits for a signal that may never come: send it one.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return served ? 0 : 1;
}

}  // namespace vorn::cli
