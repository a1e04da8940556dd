// wavelorn-devspeaker: a speaker on this machine that koru can find, drive and hear play.
#include "http_front.h"
#include "log.h"
#include "options.h"
#include "speaker.h"
#include "ssdp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTimer>

#include <gst/gst.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace wavelorn::devspeaker;

namespace {

// Index 0 is the read end, index 1 the write end. The pipe is global because a signal handler
// receives only the signal number and has no other way to reach it.
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int sig)
{
    // The signal number itself is the message, so SIGTERM arrives in the main loop as the byte 15.
    // Only async-signal-safe calls such as write() may be made here: no Qt, no logging, no
    // allocation.
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const auto written = write(g_stopPipe[1], &byte, 1);
}

// The handler only wakes the main loop through a pipe: any thread may take the signal.
bool catchStopSignals()
{
    // The pipe has to exist before the handlers are installed, because they write to it. O_CLOEXEC
    // closes both ends in a program started by exec.
    if (pipe2(g_stopPipe, O_CLOEXEC) != 0)
        return false;
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR in whichever thread
    // took the signal.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    return true;
}

int run(const Options &options)
{
    if (!catchStopSignals()) {
        logLine(QStringLiteral("wavelorn-devspeaker: cannot create the signal pipe"));
        return 1;
    }
    if (!options.logFile.isEmpty() && !openLogFile(options.logFile)) {
        logLine(QStringLiteral("wavelorn-devspeaker: cannot open the log file %1").arg(options.logFile));
        return 1;
    }
    Identity identity;
    identity.address = options.address;
    identity.port = quint16(options.port);
    identity.name = options.name;
    identity.uid = options.uid;
    // Seconds since the epoch, cut to at most five digits, so a restart normally gets another
    // value: 1700000123 gives "123". The values repeat after 100000 seconds, a little under 28
    // hours.
    identity.bootSeq = QString::number(QDateTime::currentSecsSinceEpoch() % 100000);
    if (!QHostAddress(options.address).isLoopback())
        logLine(QStringLiteral("warning: %1 is not a loopback address: anyone on that network can make this speaker "
                               "fetch and play any http address")
                    .arg(options.address));

    Speaker speaker(identity);
    QString error;
    if (!speaker.init(options.sink, options.volume, error)) {
        logLine(QStringLiteral("wavelorn-devspeaker: ") + error);
        return 1;
    }
    SsdpResponder ssdp(identity);
    if (!ssdp.start(quint16(options.ssdpPort), options.multicast, error)) {
        logLine(QStringLiteral("wavelorn-devspeaker: ") + error);
        return 1;
    }
    HttpFront http(speaker);
    if (!http.bind(options.address, options.port)) {
        logLine(QStringLiteral("wavelorn-devspeaker: cannot listen on %1:%2 (%3)")
                    .arg(options.address)
                    .arg(options.port)
                    .arg(QString::fromUtf8(std::strerror(errno))));
        return 1;
    }
    http.start();

    // A signal that came during startup has left its byte in the pipe, so the notifier still fires
    // once exec() runs.
    QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
    int stopSignal = 0;
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [&stopSignal]() {
        unsigned char byte = 0;
        if (read(g_stopPipe[0], &byte, 1) == 1)
            stopSignal = byte;
        QCoreApplication::quit();
    });
    // This timer is what drains the player's message bus. Without it the end of a stream, errors
    // and finished state changes would go unnoticed.
    QTimer bus;
    QObject::connect(&bus, &QTimer::timeout, [&speaker]() { speaker.pollPipeline(); });
    bus.start(50);
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&speaker]() { speaker.reportProgress(); });
    progress.start(options.reportInterval * 1000);

    logLine(QStringLiteral("speaker \"%1\" (%2) listening on http://%3:%4, SSDP on %3:%5, %6, sink \"%7\"")
                .arg(identity.name, identity.uid, identity.address)
                .arg(options.port)
                .arg(options.ssdpPort)
                .arg(ssdp.multicastState(), options.sink));
    QCoreApplication::exec();

    logLine(QStringLiteral("stopping (%1)").arg(QString::fromUtf8(strsignal(stopSignal))));
    // The HTTP front stops first; the other way round a request could still load and start a
    // stream after the speaker was shut down.
    http.stop();
    speaker.shutDown();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A client that hangs up must never kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    // gst_init takes GStreamer's own options, such as --gst-debug=3, out of argv. It has to run
    // before the arguments are read, since parseOptions refuses options it does not know.
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    QString error;
    const auto options = parseOptions(QCoreApplication::arguments(), error);
    // Bad arguments exit with 2, a failed start in run() with 1.
    if (!options) {
        std::fprintf(stderr, "wavelorn-devspeaker: %s\n\n%s", qPrintable(error), qPrintable(usage()));
        return 2;
    }
    if (options->help) {
        std::fputs(qPrintable(usage()), stdout);
        return 0;
    }
    const int code = run(*options);
    // run() has returned, so its Speaker and the pipeline inside are already destroyed. No
    // GStreamer call may follow this one.
    gst_deinit();
    return code;
}
