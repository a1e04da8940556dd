/*
 * Checks that the crash reporter leaves a readable report file and delivers waiting reports over
 * HTTP. Real crashes happen in a child process, which gets a directory and a mode on its command
 * line, so the test survives them and reads what was left behind. Delivery is tested within this
 * process against a scripted peer: an accepted report leaves the pending ones, a refused one
 * stays. Each run uses a fresh temporary directory, and that directory is all that an earlier and
 * a later reporter share.
 */
#include "scripted_http_peer.h"
#include "services/file_crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

class TestCrashReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCrashLeavesAReport_data()
    {
        // The mode goes to the child as it stands; the expected text must match what the child
        // throws or raises for that mode.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crashes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uncaught exception") << "throw" << true << "uncaught exception: the station list was not a list";
        QTest::newRow("abort") << "abort" << true << "fatal signal 6 (SIGABRT)";
        QTest::newRow("segmentation fault") << "segv" << true << "fatal signal 11 (SIGSEGV)";
        QTest::newRow("captured failure") << "capture" << false << "Playback failed: stream refused";
    }
    void everyCrashLeavesAReport()
    {
        QFETCH(QString, mode);
        QFETCH(bool, crashes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QProcess child;
        // Starts from a copy of the test's own environment, because setting one replaces all that
        // the child would otherwise inherit.
        auto env = QProcessEnvironment::systemEnvironment();
        // The sanitizer's own reports are not what this test reads.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0:detect_leaks=0"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(CRASH_CHILD), {dir.path(), mode});
        QVERIFY(child.waitForFinished(30000));
        // Writing a report must not swallow the crash: the child still has to end by the signal.
        // Only the captured failure exits normally.
        QCOMPARE(child.exitStatus() == QProcess::CrashExit, crashes);

        const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
        // An uncaught exception ends in an abort, so it could be reported once as exception and
        // again as signal. Exactly one file may result.
        QCOMPARE(reports.size(), 1);
        QFile report(dir.filePath(reports.first()));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("Wavelorn ")), qPrintable(text));
        QVERIFY2(text.contains(expected), qPrintable(text));
        // Neither the group nor others may read a report: masking out those two bits has to leave
        // nothing.
        QCOMPARE(report.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    void reportsGoToTheDsnAndLeaveOnceAccepted()
    {
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("POST", QStringLiteral("/report"), ScriptedHttpPeer::Reply::json(200, "{}"));
        QTemporaryDir dir;
        {
            // Stands for an earlier run. It is never started, so its report can only be written to
            // the directory, where the next reporter finds it.
            FileCrashReporter earlier(dir.path());
            earlier.captureException(std::make_exception_ptr(std::runtime_error("first")), QStringLiteral("Earlier run"));
        }
        FileCrashReporter reporter(dir.path());
        QCOMPARE(reporter.pendingReports().size(), 1);
        reporter.start({peer.baseUrl() + QStringLiteral("/report"), QStringLiteral("production"), 0.0});
        QTRY_COMPARE(peer.requestsTo(QStringLiteral("/report")).size(), 1);
        const auto body = QJsonDocument::fromJson(peer.requests().first().body).object();
        QCOMPARE(body.value(QLatin1String("environment")).toString(), QStringLiteral("production"));
        QVERIFY(body.value(QLatin1String("report")).toString().contains(QStringLiteral("Earlier run: first")));
        // The peer counts the request before its answer has been handled, so the removal needs a
        // wait of its own.
        QTRY_VERIFY(reporter.pendingReports().isEmpty());
    }

    void refusedReportStaysForALaterRun()
    {
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("POST", QStringLiteral("/report"), ScriptedHttpPeer::Reply::json(503, "{}"));
        QTemporaryDir dir;
        FileCrashReporter reporter(dir.path());
        reporter.start({peer.baseUrl() + QStringLiteral("/report"), QStringLiteral("production"), 0.0});
        // Captured after the start, so this report is sent during the same run and not only found
        // by a later one.
        reporter.captureException(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("Playback failed"));
        QTRY_COMPARE(peer.requestsTo(QStringLiteral("/report")).size(), 1);
        // The request has arrived, but the 503 may still be on its way. The pause gives a wrongful
        // removal time to happen before the count.
        QTest::qWait(50);
        QCOMPARE(reporter.pendingReports().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "tst_crash_reporter.moc"
