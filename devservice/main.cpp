#include "core/log.h"
#include "options.h"
#include "service.h"

#include <csignal>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    using namespace wavelorn::devservice;
    // Before any thread exists: the stop signals are taken by sigwait on the main thread only, and
    // a client that hangs up never kills the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, sig);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "wavelorn-devservice: %s\n\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    try {
        return runService(*options);
    } catch (const std::exception &e) {
        logLine(std::string("wavelorn-devservice: ") + e.what());
        return 1;
    }
}
