/*
 * Checks the audio mounts behind DevService's station catalogue, reading them at their own
 * addresses. initTestCase waits until an MP3 and an Ogg mount are live; the tests then look at
 * title changes, at stations built to fail and at what is left once a service ends. Slot order
 * matters: the last test stops the shared service, so no test that needs it can follow. The kill
 * test starts an instance of its own to leave the shared one running.
 */
#include "devservice_harness.h"
#include "stream_checks.h"

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");
const QString kChimes = QStringLiteral("de000000-0000-4000-8000-000000000002");

// Proves just that something accepts TCP connections on the port, not that a mount is on air. A
// refused connection returns false at once; the 500 ms bound the case where no answer comes.
bool canConnect(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(500);
}

} // namespace

class TestDevServiceStreams : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    QUrl m_melody;
    QUrl m_chimes;

    DevService &service() { return *m_service; }

    // Takes the service as a parameter because the kill test asks a second instance for its
    // address.
    QUrl stationUrl(DevService &s, const QString &id)
    {
        return QUrl(jsonObject(s.get(QStringLiteral("/api/radio/stations/") + id))[QStringLiteral("url")].toString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<DevService>(QStringList{QStringLiteral("--title-interval"), QStringLiteral("2")});
        QVERIFY(m_service->start());
        m_melody = stationUrl(service(), kMelody);
        m_chimes = stationUrl(service(), kChimes);
        QCOMPARE(m_melody.host(), QStringLiteral("127.0.0.1"));
        // Audio must come from a port other than the API's. The stop and kill tests watch this
        // port to see whether Icecast is still there.
        QVERIFY(m_melody.port() != service().url(QString()).port());
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(service(), m_melody), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(service(), m_chimes), 20000);
    }

    void anMp3MountAnnouncesChangingTitles()
    {
        IcyReader *reader = nullptr;
        std::unique_ptr<IcyReader> holder;
        HttpStream *stream = nullptr;
        const bool done = readStream(service(), m_melody, HttpHeaders{{"Icy-MetaData", "1"}}, &stream, [&](const QByteArray &bytes) {
            if (!holder) {
                const QByteArray metaint = stream->headers().value("icy-metaint").value_or(QByteArray());
                // Ends the reading with reader still null, and the check right after the loop then
                // fails before anything uses the pointer.
                if (metaint.toInt() <= 0)
                    return true;
                holder = std::make_unique<IcyReader>(metaint.toInt());
                reader = holder.get();
            }
            reader->feed(bytes);
            // One title may simply be the one current when the stream was opened; a second shows
            // that titles change while listening.
            return announced(reader->titles).size() >= 2;
        });
        QVERIFY(reader);
        QVERIFY2(done, qPrintable(reader->titles.join(QLatin1String(" | "))));
        // 128 kbit/s MPEG-1 Layer III frames.
        QVERIFY(hasMp3Frame(reader->audio));
    }

    void anOggMountStartsANewChainPerTitle()
    {
        QByteArray data;
        HttpStream *stream = nullptr;
        // The capture stops at the first byte that is neither a letter nor a space, as titles sit
        // between binary data in the stream.
        static const QRegularExpression comment(QStringLiteral("TITLE=([A-Za-z ]+)"));
        QSet<QString> titles;
        const bool done = readStream(service(), m_chimes, {}, &stream, [&](const QByteArray &bytes) {
            data += bytes;
            // The whole buffer is searched again for each chunk, since a comment can be split
            // between two. Clearing first drops a title seen half: "Blue Mo" from one pass gives
            // way to "Blue Moon" in the next and is not counted beside it.
            titles.clear();
            for (auto it = comment.globalMatch(QString::fromLatin1(data)); it.hasNext();)
                titles.insert(it.next().captured(1));
            return titles.size() >= 2;
        });
        QVERIFY2(done, qPrintable(QStringList(titles.begin(), titles.end()).join(QLatin1String(" | "))));
        QVERIFY(data.startsWith("OggS"));
        // Packet type 1 followed by "vorbis" opens the Vorbis identification header. The escape
        // ends after 01 because 'v' is no hex digit.
        QVERIFY(data.contains("\x01vorbis"));
    }

    void failingStationsFailAsTheirNamesSay_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");      // 0: no HTTP answer at all
        QTest::addColumn<QString>("failure"); // the error raised instead
        QTest::newRow("404") << QStringLiteral("de000000-0000-4000-8000-0000000000f1") << 404 << QString();
        // Rows with a failure name take one of the exception branches below, so their 0 is never
        // compared.
        QTest::newRow("refused") << QStringLiteral("de000000-0000-4000-8000-0000000000f2") << 0 << QStringLiteral("network");
        QTest::newRow("never answers") << QStringLiteral("de000000-0000-4000-8000-0000000000f3") << 0 << QStringLiteral("timeout");
        QTest::newRow("not audio") << QStringLiteral("de000000-0000-4000-8000-0000000000f4") << 200 << QString();
    }

    void failingStationsFailAsTheirNamesSay()
    {
        QFETCH(QString, id);
        QFETCH(int, status);
        QFETCH(QString, failure);
        HttpRequest request;
        request.url = stationUrl(service(), id);
        request.timeLimit = std::chrono::milliseconds(1000);
        // The 1 s counts up to the headers only: enough to make the silent station time out,
        // without cutting off a body that takes longer.
        request.timeLimitScope = HttpRequest::TimeLimitScope::UntilHeaders;
        if (failure == QLatin1String("network")) {
            QVERIFY_THROWS_EXCEPTION(NetworkError, service().request(request));
        } else if (failure == QLatin1String("timeout")) {
            QVERIFY_THROWS_EXCEPTION(TimeoutError, service().request(request));
        } else {
            const HttpResponse r = service().request(request);
            QCOMPARE(r.status, status);
            // The status alone does not mark the 200 row as unplayable; its content type does.
            QVERIFY(!r.headers.value("Content-Type")->startsWith("audio/"));
        }
    }

    void aKilledServiceTakesIcecastWithIt()
    {
        DevService doomed({QStringLiteral("--title-interval"), QStringLiteral("60")});
        QVERIFY(doomed.start());
        // Read before the kill, since the catalogue cannot be asked for the port afterwards.
        const quint16 port = quint16(stationUrl(doomed, kMelody).port());
        QTRY_VERIFY_WITH_TIMEOUT(canConnect(port), 20000);
        doomed.kill();
        // Polled, because Icecast may outlive the killed service for a moment.
        QTRY_VERIFY_WITH_TIMEOUT(!canConnect(port), 10000);
    }

    void stoppingTheServiceStopsIcecast()
    {
        const quint16 port = quint16(m_melody.port());
        QVERIFY(canConnect(port));
        QCOMPARE(m_service->stop(), 0);
        // Checked once, without polling: after an orderly stop() returns, Icecast must already be
        // gone.
        QVERIFY(!canConnect(port));
        QVERIFY(m_service->log().contains(QLatin1String("now playing")));
    }
};

QTEST_GUILESS_MAIN(TestDevServiceStreams)
#include "tst_devservice_streams.moc"
