#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace wavelorn::testing {

// One run of wavelorn-devspeaker on a loopback address. Stopped (SIGTERM) when the harness goes,
// if the test did not. Without multicast unless asked: a search to the group on loopback would
// reach the speakers of every test running at the time.
class DevSpeakerProcess
{
public:
    explicit DevSpeakerProcess(QString address, QStringList arguments = {}, bool multicast = false);
    ~DevSpeakerProcess();

    static QString binary();
    // Starts and waits until the speaker listens; false (with the log printed) when it does not.
    bool start();
    // SIGTERM and wait; the exit code, or -1 when it crashed or had to be killed.
    int stop();
    // SIGKILL, as a pulled plug would.
    void kill();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Everything it logged so far.
    QString log();
    // Waits (real time, the event loop running) until the log holds the text.
    bool waitForLog(const QString &text, int timeoutMs = 15000);

    const QString &address() const { return m_address; }

private:
    QString m_address;
    QStringList m_arguments;
    QProcess m_process;
    QString m_log;
};

} // namespace wavelorn::testing
