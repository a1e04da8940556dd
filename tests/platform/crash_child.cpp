// Crashes in the way it is told to, with the crash reporter installed, for tst_crash_reporter.
#include "services/file_crash_reporter.h"

#include <QCoreApplication>

#include <csignal>
#include <stdexcept>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    wavelorn::FileCrashReporter reporter(QString::fromLocal8Bit(argv[1]));
    reporter.start({});
    const QByteArray mode = argv[2];
    if (mode == "throw")
        throw std::runtime_error("the station list was not a list");
    if (mode == "abort")
        std::abort();
    if (mode == "segv")
        std::raise(SIGSEGV);
    if (mode == "capture") {
        reporter.captureException(std::make_exception_ptr(std::runtime_error("stream refused")), QStringLiteral("Playback failed"));
        return 0;
    }
    return 3;
}
