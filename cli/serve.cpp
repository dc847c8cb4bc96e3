// vorn serve: a board in the browser. A small web server on this machine
// whose page plays against the engine or watches it analyse; the engine is
// driven through its exports, as a host drives it.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <thread>

#include "cli/cli.h"
#include "interface/statuswatch.h"
#include "interface/vorn.h"
#include "serve/enginesession.h"
#include "serve/server.h"

namespace vorn::cli {

int servecommand(const arguments& args) {
    serve::serveroptions options;
    CLI::App app{"a board in the browser: play against Vorn or watch it analyse", "vorn serve"};
    app.add_option("--port", options.port, "the port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--bind", options.bind, "the address to listen on (the loopback address by default)");
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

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

    serve::initsession(serve::engineapi{getmove, enginecommand, analyze, watchstatus});
    // The engine reports its initialisation without ending the line.
    std::printf("\n");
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
