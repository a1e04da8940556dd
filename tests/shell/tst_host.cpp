// The real executable's command line, as a user types it.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Starts the built program as a child process for each row and checks how it exits and what it
// prints on either stream. This covers the path from main() to the exit code, which a test of the
// parser alone does not reach.
class TestHost : public QObject
{
    Q_OBJECT

    static void run(QProcess &process, const QStringList &arguments)
    {
        // The build defines WAVELORN_BINARY as a string literal with the program's path.
        process.setProgram(QStringLiteral(WAVELORN_BINARY));
        process.setArguments(arguments);
        // No display at all: these must not need one.
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.start();
        // Blocks for up to 30 seconds, so output and exit code can be read right after run()
        // returns.
        process.waitForFinished(30000);
    }

private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutPattern");
        QTest::addColumn<QString>("stderrPattern");
        // "^$" asks for a silent stream: a successful row must leave stderr empty, and the failing
        // one stdout.
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("^Wavelorn \\d+\\.\\d+\\.\\d+ \\(build \\S+ \u00b7 \\d{4}-\\d{2}-\\d{2}\\)\n$")
                                 << QStringLiteral("^$");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--service <url>")
                              << QStringLiteral("^$");
        // Bad usage gives exit code 2, with the reason on stderr.
        QTest::newRow("bad service") << QStringList{QStringLiteral("--service"), QStringLiteral("nonsense")} << 2
                                     << QStringLiteral("^$") << QStringLiteral("needs an http or https URL");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutPattern);
        QFETCH(QString, stderrPattern);
        QProcess process;
        run(process, arguments);
        // Checked first, because the exit code means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(QRegularExpression(stdoutPattern).match(out).hasMatch(), qPrintable(out));
        QVERIFY2(QRegularExpression(stderrPattern).match(err).hasMatch(), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
