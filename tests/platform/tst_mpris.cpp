// The media session on a real (private) session bus, driven the way desktops and playerctl do.
#include "mpris/mpris_media_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace wavelorn;

namespace {

// A station that can be played, paused and skipped forward. Going back and seeking are not
// enabled, which the test of ignored requests relies on.
MediaSessionState playingStation()
{
    MediaSessionState s;
    s.status = MediaSessionState::Status::Playing;
    s.trackId = QStringLiteral("/org/wavelorn/track/station_1");
    s.title = QStringLiteral("Artist - Song");
    s.artist = QStringLiteral("Demo FM");
    s.artUrl = QUrl(QStringLiteral("http://127.0.0.1/favicon.png"));
    s.volume = 0.5;
    s.canPlay = s.canPause = true;
    s.canGoNext = true;
    return s;
}

} // namespace

// Each test gets a session of its own from init() and gives it up in cleanup(), which frees the
// bus name for the next one. The tests publish a state or send a command, then look at the other
// end: what a bus client sees, or which request signal the session emits.
class TestMpris : public QObject
{
    Q_OBJECT

    std::unique_ptr<MprisMediaSession> m_session;
    // A second connection: calls cross the bus as any other client's would.
    QDBusConnection client() { return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client")); }

    // Returns what the tool printed, without surrounding blanks. After 15 seconds it returns
    // "<timeout>", which no test expects; a tool that could not be started yields an empty string.
    QString playerctl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("wavelorn")} + arguments);
        // playerctl waits for our replies: keep our event loop running meanwhile.
        if (!QTest::qWaitFor([&]() { return process.state() == QProcess::NotRunning; }, 15000))
            return QStringLiteral("<timeout>");
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips every test in the class, not just this function.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus");
    }
    void init() { m_session = MprisMediaSession::create(); }
    void cleanup() { m_session.reset(); }

    void ownsTheNameAndSaysWhoItIs()
    {
        // create() gives a null pointer when it cannot have the name, as the end of this test
        // shows, so this is checked before anything else.
        QVERIFY(m_session);
        QVERIFY(client().interface()->isServiceRegistered(QString::fromLatin1(MprisMediaSession::busName)));
        QDBusInterface root(QString::fromLatin1(MprisMediaSession::busName), QString::fromLatin1(MprisMediaSession::objectPath),
                            QStringLiteral("org.mpris.MediaPlayer2"), QDBusConnection::sessionBus());
        QCOMPARE(root.property("Identity").toString(), QStringLiteral("Wavelorn"));
        QCOMPARE(root.property("DesktopEntry").toString(), QStringLiteral("app.wavelorn.Wavelorn")); // the .desktop file
        // A second instance does not take the name over.
        QVERIFY(!MprisMediaSession::create());
    }

    void publishedStateReachesClientsWithChangeSignals()
    {
        // The bus signal is passed on to a signal of this class, which the spy then records. Both
        // links are made before the first publish, so its announcement cannot be missed.
        QSignalSpy changed(this, SIGNAL(propertiesChanged(QString, QVariantMap, QStringList)));
        // The empty service name accepts any sender; path, interface and signal name do the
        // narrowing.
        QVERIFY(client().connect(QString(), QString::fromLatin1(MprisMediaSession::objectPath),
                                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                                 SIGNAL(propertiesChanged(QString, QVariantMap, QStringList))));
        m_session->publish(playingStation());
        // A whole state arrives as one announcement, not one for each property.
        QTRY_COMPARE(changed.count(), 1);
        // Argument 0 is the interface name; the map of changed properties is argument 1.
        const QVariantMap props = changed.first().at(1).toMap();
        QCOMPARE(props.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QVERIFY(props.contains(QStringLiteral("Metadata")));
        QCOMPARE(props.value(QStringLiteral("Volume")).toDouble(), 0.5);

        // Only what changed is announced.
        MediaSessionState next = playingStation();
        next.title = QStringLiteral("Artist - Next Song");
        m_session->publish(next);
        QTRY_COMPARE(changed.count(), 2);
        // The title is an entry within the metadata, so the metadata property is announced, while
        // the unchanged status and volume must be absent.
        QCOMPARE(changed.last().at(1).toMap().keys(), QStringList{QStringLiteral("Metadata")});
        // Publishing an equal state must stay silent. Silence can only be seen by waiting a
        // little, and the count then has to be still 2.
        m_session->publish(next);
        QTest::qWait(50);
        QCOMPARE(changed.count(), 2);
    }

    void playerctlSeesStatusAndMetadata()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            QSKIP("playerctl is not installed");
        m_session->publish(playingStation());
        // Asks through an outside program, so names and types on the bus are read by a client that
        // shares no code with the session.
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}), QStringLiteral("Artist - Song"));
        // The artist is what was published in that field, "Demo FM", and not the part before the
        // dash in the title.
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("artist")}), QStringLiteral("Demo FM"));
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:artUrl")}),
                 QStringLiteral("http://127.0.0.1/favicon.png"));
    }

    void commandsBecomeRequests_data()
    {
        QTest::addColumn<QStringList>("command");
        // Holds the text made by the SIGNAL macro, arguments included, so that one test body can
        // watch a different signal for each row.
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("play-pause") << QStringList{QStringLiteral("play-pause")} << QByteArray(SIGNAL(playPauseRequested()));
        QTest::newRow("pause") << QStringList{QStringLiteral("pause")} << QByteArray(SIGNAL(pauseRequested()));
        QTest::newRow("play") << QStringList{QStringLiteral("play")} << QByteArray(SIGNAL(playRequested()));
        QTest::newRow("stop") << QStringList{QStringLiteral("stop")} << QByteArray(SIGNAL(stopRequested()));
        QTest::newRow("next") << QStringList{QStringLiteral("next")} << QByteArray(SIGNAL(nextRequested()));
        QTest::newRow("volume") << QStringList{QStringLiteral("volume"), QStringLiteral("0.8")}
                                << QByteArray(SIGNAL(volumeRequested(double)));
        QTest::newRow("open") << QStringList{QStringLiteral("open"), QStringLiteral("http://127.0.0.1:8000/demo.mp3")}
                              << QByteArray(SIGNAL(openUriRequested(QUrl)));
    }
    void commandsBecomeRequests()
    {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, signal);
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            QSKIP("playerctl is not installed");
        // Commands depend on what the state allows, so the state is published before a command is
        // sent.
        m_session->publish(playingStation());
        QSignalSpy spy(m_session.get(), signal.constData());
        // The tool's output does not matter here; the request signal, exactly one of it, decides
        // the result.
        playerctl(command);
        QTRY_COMPARE(spy.count(), 1);
    }

    void unsafeOrUnsupportedRequestsAreIgnored_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QByteArray>("signal");
        // Each row is a valid call that must have no effect: the first for the kind of address,
        // the other two because the published state does not offer the action.
        QTest::newRow("open a local file") << "OpenUri" << QVariantList{QStringLiteral("file:///etc/passwd")}
                                           << QByteArray(SIGNAL(openUriRequested(QUrl)));
        QTest::newRow("previous without a context") << "Previous" << QVariantList{} << QByteArray(SIGNAL(previousRequested()));
        // MPRIS gives the offset in microseconds, so this asks for 10 seconds. It has to be a
        // 64-bit integer, or the call would not match the method's signature.
        QTest::newRow("seek a live stream") << "Seek" << QVariantList{qlonglong(10'000'000)}
                                            << QByteArray(SIGNAL(seekRequested(qint64)));
    }
    void unsafeOrUnsupportedRequestsAreIgnored()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QByteArray, signal);
        m_session->publish(playingStation());
        QSignalSpy spy(m_session.get(), signal.constData());
        // A plain message: an interface object would introspect us with a blocking call first.
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(MprisMediaSession::busName),
                                                              QString::fromLatin1(MprisMediaSession::objectPath),
                                                              QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
        message.setArguments(arguments);
        // Sent without blocking, because the session lives in this same thread and can answer only
        // while the event loop runs, as it does in the wait below.
        QDBusPendingCall call = client().asyncCall(message);
        QTRY_VERIFY(call.isFinished());
        // Ignoring means answering without an error. This also catches a misspelt method or wrong
        // arguments, which would emit no signal either and so look like a pass.
        QVERIFY2(!call.isError(), qPrintable(call.error().message()));
        // Counted only after the reply, when the session has dealt with the call.
        QCOMPARE(spy.count(), 0);
    }

Q_SIGNALS:
    // Has the three arguments of the standard PropertiesChanged signal, in its order, so that the
    // bus signal can be connected to it directly.
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
};

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
