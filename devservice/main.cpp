#include "core/log.h"
#include "options.h"
#include "service.h"

#include <csignal>
#include <cstdio>
#include <exception>

// Under LeakSanitizer: shout2send never frees its libshout connection. Not ours to fix.
extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    return "leak:libshout.so\n";
}

int main(int argc, char **argv)
{
    using namespace wavelorn::devservice;
    // A client that hangs up must never kill the process.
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
