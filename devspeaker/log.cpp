/*
 * Writes time-stamped lines to stderr and, once openLogFile has succeeded, also to a file; one
 * mutex guards both, so lines from several threads stay whole.
 */
#include "log.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <memory>
#include <mutex>

namespace wavelorn::devspeaker {

namespace {

std::mutex g_logMutex;
std::unique_ptr<QFile> g_logFile;

} // namespace

bool openLogFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Swapped only after a successful open, so a failed call leaves the earlier log file in use.
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logFile = std::move(file);
    return true;
}

void logLine(const QString &line)
{
    const QByteArray whole =
        (QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + QLatin1Char('\n')).toUtf8();
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fwrite(whole.constData(), 1, size_t(whole.size()), stderr);
    std::fflush(stderr);
    if (g_logFile) {
        g_logFile->write(whole);
        g_logFile->flush();
    }
}

} // namespace wavelorn::devspeaker
