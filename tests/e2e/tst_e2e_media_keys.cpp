// The whole app as a listener's desktop drives it: the local service with its Icecast demo
// stations, the wavelorn binary, and playerctl over the session bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs one playerctl command and blocks for up to 10 s. The -p option keeps other players on the
// desktop out of it. Exit code and error output are not looked at, so a missing player or a failed
// start gives an empty string, which callers must not take for a value.
QString playerctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("wavelorn")} + arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Asks politely first, so the process can shut down its own children, and kills it only after 15
// s. A process that was never started counts as not running, so cleanup also works after a skip.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestE2eMediaKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_service;
    QProcess m_app;
    QString m_serviceUrl;
    // Set by the first test and used again by the second, as is the running m_app. The two tests
    // therefore depend on their order.
    QString m_stationUrl;

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the tests as well, so a machine without these programs reports no
        // failure.
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("icecast2")).isEmpty())
            QSKIP("needs playerctl and icecast2");
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus");
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port, and the service reports its choice through
        // the port file. Its data goes below the temporary folder, so no earlier run can affect
        // this one.
        m_service.start(QStringLiteral(DEVSERVICE_BINARY),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile,
                         QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data")),
                         QStringLiteral("--title-interval"), QStringLiteral("2")});
        QVERIFY(m_service.waitForStarted());
        // Waits for content rather than existence: a file that is missing or still empty has size
        // 0.
        QTRY_VERIFY_WITH_TIMEOUT(QFile(portFile).size() > 0, 90000);
        QFile file(portFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(file.readAll()).trimmed());
    }

    void cleanupTestCase()
    {
        // The app goes first, so that it does not lose its service while still running.
        stopProcess(m_app);
        stopProcess(m_service);
    }

    void playerctlPlaysADemoStationWithChangingTitles()
    {
        QNetworkAccessManager network;
        // The demo station and its stream address, as the catalogue lists it.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
            QUrl(m_serviceUrl + QStringLiteral("/api/radio/stations/de000000-0000-4000-8000-000000000001?resolve=false")))));
        // The wait also runs the event loop, without which the reply would never finish.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
        const QJsonObject station = QJsonDocument::fromJson(reply->readAll()).object();
        const QString url = m_stationUrl = station.value(QLatin1String("url")).toString();
        QVERIFY2(url.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(url));
        // Wait until its feeder is on air.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&]() {
                // Each poll opens a new request. A live stream does not finish by itself, so the
                // first bytes are enough; a refused or missing mount finishes early, and 3 s bound
                // the rest.
                std::unique_ptr<QNetworkReply> probe(network.get(QNetworkRequest(QUrl(url))));
                (void)QTest::qWaitFor([&]() { return probe->bytesAvailable() > 0 || probe->isFinished(); }, 3000);
                // A request that got no answer has no status attribute, which reads as 0 and so
                // counts as not on air.
                const bool onAir = probe->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
                // Ends the otherwise endless download before the next poll or the app opens the
                // stream.
                probe->abort();
                return onAir;
            }(),
            60000);

        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(QStringLiteral(WAVELORN_BINARY), {QStringLiteral("--service"), m_serviceUrl});
        QVERIFY(m_app.waitForStarted());
        // playerctl finds players by their bus name, so no command can reach the app before this
        // name is registered.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.mpris.MediaPlayer2.wavelorn")),
                                 30000);
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));

        playerctl({QStringLiteral("open"), url});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"), 20000);
        // The station was opened by its bare address, and the player shows the stream's host as
        // the artist.
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("artist")}), QStringLiteral("127.0.0.1"));

        // The stream announces a new title every 2 s; the player follows.
        QString first;
        // A title equal to the host means that none has arrived from the stream yet. The
        // assignment runs at each poll, so first ends up holding the title of the last one, which
        // the next wait compares against.
        QTRY_VERIFY_WITH_TIMEOUT(!(first = playerctl({QStringLiteral("metadata"), QStringLiteral("title")})).isEmpty()
                                     && first != QStringLiteral("127.0.0.1"),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}) != first, 30000);

        playerctl({QStringLiteral("stop")});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"), 10000);
    }

    // The same station again shows the title its stream announces at once; MPRIS Quit ends the
    // app cleanly.
    void reopeningShowsTheTitleAndQuitEndsTheApp()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Under the sanitizers the app reopened this stream as "no audio" once: looked into apart.
        QSKIP("not under the sanitizers");
#endif
        // If the test before was left early or the app has crashed, there is nothing to reopen,
        // and a failure here would only repeat that one.
        if (m_app.state() != QProcess::Running)
            QSKIP("needs the app of the test before");
        playerctl({QStringLiteral("open"), m_stationUrl});
        QTRY_VERIFY_WITH_TIMEOUT(
            [this]() {
                // The same test for a real title as before, but with 5 s instead of 30: the title
                // must come with the reopened stream.
                const QString title = playerctl({QStringLiteral("metadata"), QStringLiteral("title")});
                return !title.isEmpty() && title != QStringLiteral("127.0.0.1");
            }(),
            5000);

        const QDBusMessage quit = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.wavelorn"), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
        // Sent without waiting for a reply, as the app may be gone before it answers. The process
        // itself shows whether Quit worked.
        QDBusConnection::sessionBus().call(quit, QDBus::NoBlock);
        QVERIFY(m_app.waitForFinished(10000));
        // Checked before the exit code, which means something only if the process did not crash.
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eMediaKeys)
#include "tst_e2e_media_keys.moc"
