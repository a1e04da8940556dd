/*
 * Leaves a text file for a crash or a captured failure, and posts the waiting files when a DSN is
 * set. start() first fills the static path prefix and header, then installs the signal and
 * terminate handlers, which build their reports from those buffers. The fatal handlers share
 * writeFatalReport(), while captured exceptions take the Qt route through writeReport(). Both name
 * their files crash-*.txt, so uploadPending() finds either sort, and a file is deleted once the
 * server answers with a 2xx status.
 */
#include "services/file_crash_reporter.h"

#include "core/build_info.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QUuid>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace wavelorn {

namespace {

// Everything a signal handler touches is prepared beforehand: it may only call async-signal-safe
// functions.
char g_reportPrefix[1024];
// Stays empty until start() fills it. Longer text is cut to 511 bytes plus the terminator.
char g_header[512];
// Set by the first fatal path and never cleared, so a crash while a report is being written does
// not start a second one.
volatile std::sig_atomic_t g_reporting = 0;
std::terminate_handler g_previousTerminate = nullptr;
const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Builds the digits by hand because snprintf is not async-signal-safe. They come out lowest first
// and are copied backwards: 305 is collected as 5, 0, 3 and appended as "305". The buffer must
// already hold a terminated string.
void appendNumber(char *buffer, size_t size, long value)
{
    char digits[24];
    int n = 0;
    if (value == 0)
        digits[n++] = '0';
    while (value > 0 && n < 23) {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    }
    size_t len = strlen(buffer);
    // The spare byte is for the terminator; text that does not fit is cut.
    while (n > 0 && len + 1 < size)
        buffer[len++] = digits[--n];
    buffer[len] = '\0';
}

void appendText(char *buffer, size_t size, const char *text)
{
    size_t len = strlen(buffer);
    for (size_t i = 0; text[i] && len + 1 < size; ++i)
        buffer[len++] = text[i];
    buffer[len] = '\0';
}

int openReportFile(const char *kind)
{
    // Larger than the 1024-byte prefix, so time, process id, kind and suffix still fit behind a
    // prefix of full length.
    char path[1200];
    path[0] = '\0';
    appendText(path, sizeof path, g_reportPrefix);
    appendNumber(path, sizeof path, long(time(nullptr)));
    appendText(path, sizeof path, "-");
    appendNumber(path, sizeof path, long(getpid()));
    appendText(path, sizeof path, "-");
    appendText(path, sizeof path, kind);
    appendText(path, sizeof path, ".txt");
    // O_EXCL makes an existing file an error instead of overwriting it, and 0600 keeps the report
    // readable by its owner alone.
    return open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
}

void writeAll(int fd, const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        // write() may take fewer bytes than asked, so the loop goes on from the first unwritten
        // byte.
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

void writeFatalReport(const char *kind, const char *detail)
{
    const int fd = openReportFile(kind);
    if (fd < 0)
        return;
    writeAll(fd, g_header);
    writeAll(fd, detail);
    writeAll(fd, "\nstack:\n");
    // The frames sit on the stack and backtrace_symbols_fd() writes straight to the descriptor,
    // because malloc may be unusable after a crash.
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

void onFatalSignal(int signal)
{
    if (!g_reporting) {
        g_reporting = 1;
        // The longest text, such as "fatal signal 11 (SIGSEGV)" with its 25 characters, fits
        // easily.
        char detail[64] = "fatal signal ";
        appendNumber(detail, sizeof detail, signal);
        appendText(detail, sizeof detail, " (");
        appendText(detail, sizeof detail, signal == SIGSEGV   ? "SIGSEGV"
                                          : signal == SIGABRT ? "SIGABRT"
                                          : signal == SIGBUS  ? "SIGBUS"
                                          : signal == SIGFPE  ? "SIGFPE"
                                                              : "SIGILL");
        appendText(detail, sizeof detail, ")");
        writeFatalReport("signal", detail);
    }
    // Let the default action end the process with the right status.
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and ends the process
    // when the handler returns.
    raise(signal);
}

// This runs as ordinary code and not in a signal handler, so it may allocate and use Qt strings.
void onTerminate()
{
    if (!g_reporting) {
        g_reporting = 1;
        QByteArray detail = "uncaught exception";
        if (auto current = std::current_exception())
            detail += ": " + errorText(current).toUtf8();
        writeFatalReport("terminate", detail.constData());
    }
    // Without this, abort() would enter onFatalSignal() first.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

QString FileCrashReporter::defaultReportDir()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/wavelorn/crash-reports");
}

FileCrashReporter::FileCrashReporter(QString reportDir) : m_reportDir(std::move(reportDir)) {}

FileCrashReporter::~FileCrashReporter() = default;

void FileCrashReporter::start(const CrashReporterSettings &settings)
{
    m_settings = settings;
    // The folder must exist before a crash, since the signal handler only opens a file and creates
    // no folders.
    QDir().mkpath(m_reportDir);
    const QByteArray prefix = QFile::encodeName(m_reportDir + QStringLiteral("/crash-"));
    qstrncpy(g_reportPrefix, prefix.constData(), sizeof g_reportPrefix);
    const QByteArray header = QStringLiteral("Wavelorn %1 (build %2 · %3)\nenvironment: %4\n")
                                  .arg(QString::fromLatin1(buildinfo::version()), QString::fromLatin1(buildinfo::commit()),
                                       QString::fromLatin1(buildinfo::date()), settings.environment)
                                  .toUtf8();
    qstrncpy(g_header, header.constData(), sizeof g_header);

    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // The handler is removed as it is entered, so the same signal cannot enter it twice.
    action.sa_flags = SA_RESETHAND;
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    g_previousTerminate = std::set_terminate(onTerminate);

    if (!m_settings.dsn.isEmpty())
        uploadPending();
}

QString FileCrashReporter::writeReport(const QString &kind, const QString &body) const
{
    QDir().mkpath(m_reportDir);
    const QString path = QStringLiteral("%1/crash-%2-%3-%4.txt")
                             .arg(m_reportDir)
                             .arg(QDateTime::currentSecsSinceEpoch())
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8), kind);
    QFile file(path);
    // An existing file or an unwritable folder gives an empty path, which tells captureException()
    // that there is nothing to upload.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(g_header);
    file.write(body.toUtf8());
    file.write("\n");
    return path;
}

void FileCrashReporter::captureException(const std::exception_ptr &error, const QString &context)
{
    const QString path = writeReport(QStringLiteral("captured"), context + QStringLiteral(": ") + errorText(error));
    if (!path.isEmpty() && !m_settings.dsn.isEmpty())
        uploadPending();
}

QStringList FileCrashReporter::pendingReports() const
{
    QStringList paths;
    const QDir dir(m_reportDir);
    for (const QString &name : dir.entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

void FileCrashReporter::uploadPending()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    const QUrl dsn(m_settings.dsn);
    for (const QString &path : pendingReports()) {
        // A report still on its way is skipped; otherwise a failure captured during an upload
        // would post it twice.
        if (m_uploading->contains(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject report{{QStringLiteral("environment"), m_settings.environment},
                                 {QStringLiteral("report"), QString::fromUtf8(file.readAll())}};
        QNetworkRequest request(dsn);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_network->post(request, QJsonDocument(report).toJson(QJsonDocument::Compact));
        m_uploading->insert(path);
        // The callback shares ownership of the set and does not touch the reporter itself.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, path, uploading = m_uploading]() {
            uploading->remove(path);
            // Without an HTTP answer the attribute is empty and becomes 0, so the file is kept.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 200 && status < 300)
                QFile::remove(path);
            else
                qCInfo(lcPlatform) << "crash report kept for a later run; upload status" << status;
            reply->deleteLater();
        });
    }
}

} // namespace wavelorn
