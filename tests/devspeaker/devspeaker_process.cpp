/*
 * Runs the speaker binary as a child process and gathers its merged output in one growing log.
 * start() empties that log, launches the binary and blocks until the listening line shows. log()
 * drains the pipe into m_log and waitForLog() polls it, so text that arrived once stays findable,
 * even after stop().
 */
#include "devspeaker_process.h"

#include <QTest>

namespace wavelorn::testing {

DevSpeakerProcess::DevSpeakerProcess(QString address, QStringList arguments, bool multicast)
    : m_address(std::move(address)), m_arguments(std::move(arguments))
{
    if (!multicast)
        m_arguments.append(QStringLiteral("--no-multicast"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

DevSpeakerProcess::~DevSpeakerProcess()
{
    stop();
}

QString DevSpeakerProcess::binary()
{
    return QStringLiteral(WAVELORN_DEVSPEAKER_BIN);
}

bool DevSpeakerProcess::start()
{
    m_log.clear();
    m_process.start(binary(),
                    QStringList{QStringLiteral("--address"), m_address} + m_arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    if (!waitForLog(QStringLiteral(" listening on "), 20000)) {
        qWarning().noquote() << "wavelorn-devspeaker did not start:\n" << log();
        return false;
    }
    return true;
}

int DevSpeakerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(20000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void DevSpeakerProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

QString DevSpeakerProcess::log()
{
    m_log += QString::fromUtf8(m_process.readAll());
    return m_log;
}

bool DevSpeakerProcess::waitForLog(const QString &text, int timeoutMs)
{
    // The wait also ends when the process exits, so a crash at startup does not cost the full
    // timeout. The second look at the log then tells a match from a mere exit.
    return QTest::qWaitFor([&]() { return log().contains(text) || !isRunning(); }, timeoutMs) && log().contains(text);
}

} // namespace wavelorn::testing
