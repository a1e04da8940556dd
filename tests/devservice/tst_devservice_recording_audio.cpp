/*
 * Runs a local service through a shared fixture and checks over HTTP how it hands out the MP3 of a
 * stored recording. The data-driven tests put one request per row and compare status, headers and
 * bytes with the fixture's own copy of the MP3. Audio is reached in three ways: with a listener's
 * sign-in, with a session in the query, and with a signed address that needs neither. The service
 * and its stored recordings are shared by the tests, which Qt Test runs in the order of
 * declaration; the last one restarts the service.
 */
#include "recordings_fixture.h"

#include <QTest>
#include <QUrlQuery>

using namespace wavelorn;
using namespace wavelorn::testing;

// A recording's audio: byte ranges, downloads, and the addresses players fetch it by.
class TestDevServiceRecordingAudio : public QObject
{
    Q_OBJECT

    RecordingsFixture m_fx;
    QString m_ranged; // the recording the ranges are read from

private Q_SLOTS:
    // Qt Test runs this once before the tests. The recording is stored here rather than per row
    // because the range rows only read it.
    void initTestCase()
    {
        QVERIFY(m_fx.start());
        m_ranged = m_fx.storedId(recordingMetadata(QStringLiteral("Ranged")), m_fx.ada());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
    }

    void byteRangesAreServed_data()
    {
        QTest::addColumn<QByteArray>("range"); // "N" stands for the file's size
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first"); // of the bytes served
        QTest::addColumn<qint64>("count"); // -1: to the end
        // The LL suffix matters: QTest insists that a value has exactly its column's type, and a
        // plain 0 is an int, not a qint64.
        QTest::newRow("first ten bytes") << QByteArray("bytes=0-9") << 206 << 0LL << 10LL;
        QTest::newRow("from an offset") << QByteArray("bytes=100-") << 206 << 100LL << -1LL;
        // A negative first counts back from the end: with 1000 bytes, -5 starts at byte 995.
        QTest::newRow("the last five bytes") << QByteArray("bytes=-5") << 206 << -5LL << 5LL;
        QTest::newRow("past the end, cut to it") << QByteArray("bytes=10-99999999") << 206 << 10LL << -1LL;
        QTest::newRow("the last byte") << QByteArray("bytes=N-1-N-1") << 206 << -1LL << 1LL;
        // Offsets start at 0, so the last byte of N is N-1 and N is the first offset with nothing
        // to serve. The 416 rows leave first and count unused.
        QTest::newRow("starting at the end") << QByteArray("bytes=N-") << 416 << 0LL << 0LL;
        QTest::newRow("starting far beyond") << QByteArray("bytes=99999999-") << 416 << 0LL << 0LL;
        QTest::newRow("an empty suffix") << QByteArray("bytes=-0") << 416 << 0LL << 0LL;
        // A request for more than one range is answered as if it had none: status 200 and the full
        // body.
        QTest::newRow("several ranges: the whole file") << QByteArray("bytes=0-1,4-5") << 200 << 0LL << -1LL;
    }

    void byteRangesAreServed()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, count);
        const qint64 size = m_fx.mp3().size();
        // "N-1" has to be replaced before "N". With 1000 bytes, "bytes=N-1-N-1" becomes
        // "bytes=999-999"; the other way round it would turn into "bytes=1000-1-1000-1", which is
        // no valid range.
        range.replace("N-1", QByteArray::number(size - 1)).replace("N", QByteArray::number(size));
        const HttpResponse r = m_fx.audio(m_ranged, m_fx.ada(), {{"Range", range}});
        QCOMPARE(r.status, status);
        if (status == 416) {
            QCOMPARE(r.headers.value("Content-Range"), std::optional<QByteArray>("bytes */" + QByteArray::number(size)));
            QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
            return;
        }
        // Turns the row's shorthand into real offsets. With 1000 bytes, first 100 and count -1
        // give start 100 and length 900; first -1 and count 1 give start 999 and length 1.
        const qint64 start = first < 0 ? size + first : first;
        const qint64 length = count < 0 ? size - start : count;
        QCOMPARE(r.body, m_fx.mp3().mid(start, length));
        if (status == 206) {
            // The end in Content-Range is inclusive, hence the -1: start 0 and length 10 in a file
            // of 1000 bytes read "bytes 0-9/1000".
            const QByteArray expected = "bytes " + QByteArray::number(start) + '-' + QByteArray::number(start + length - 1) + '/'
                + QByteArray::number(size);
            QCOMPARE(r.headers.value("Content-Range"), std::optional<QByteArray>(expected));
        }
    }

    void downloadsNameTheFile_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("a plain title") << "Blue in Green" << "Wavelorn FM" << QByteArray("attachment; filename=\"Blue in Green.mp3\"");
        // Quotes and the control character are dropped and the slash becomes a dash, since the
        // name sits inside a quoted header value and has to work as a file name.
        QTest::newRow("quotes, slashes and controls")
            << QStringLiteral("Live \"at\" 3/4\x01") << "Wavelorn FM" << QByteArray("attachment; filename=\"Live at 3-4.mp3\"");
        // A title beyond ASCII is sent twice: a plain fallback with the accent taken off, and the
        // exact name in filename* as percent-encoded UTF-8, where é is C3 A9 and the space is %20.
        QTest::newRow("accents") << QStringLiteral("Café del Mar") << "Wavelorn FM"
                                 << QByteArray("attachment; filename=\"Cafe del Mar.mp3\"; filename*=UTF-8''Caf%C3%A9%20del%20Mar.mp3");
        // Nothing of this title survives in ASCII, so the fallback is the generic name, while
        // filename* still carries the real one.
        QTest::newRow("another script") << QStringLiteral("東京") << "Wavelorn FM"
                                        << QByteArray("attachment; filename=\"recording.mp3\"; filename*=UTF-8''%E6%9D%B1%E4%BA%AC.mp3");
        // The name is chosen in order: title, then station, then the fixed word "recording".
        QTest::newRow("no title: the station") << QString() << "Wavelorn FM" << QByteArray("attachment; filename=\"Wavelorn FM.mp3\"");
        QTest::newRow("no names at all") << QString() << QString() << QByteArray("attachment; filename=\"recording.mp3\"");
    }

    void downloadsNameTheFile()
    {
        QFETCH(QString, title);
        QFETCH(QString, station);
        QFETCH(QByteArray, disposition);
        const QString id = m_fx.storedId(with(recordingMetadata(title), "stationName", station), m_fx.ada());
        const HttpResponse r = m_fx.audio(id, m_fx.ada(), {}, QStringLiteral("?download=1"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.headers.value("Content-Disposition"), std::optional<QByteArray>(disposition));
        QCOMPARE(r.body, m_fx.mp3());
        // Without download=1 the header must be absent, so that the same address can be played in
        // place instead of being saved.
        QVERIFY(!m_fx.audio(id, m_fx.ada()).headers.contains("Content-Disposition"));
    }

    void signedAddressesPlayWithoutASignIn_data()
    {
        QTest::addColumn<QString>("change"); // what is done to the address
        QTest::addColumn<int>("status");
        QTest::newRow("as given") << "" << 200;
        QTest::newRow("a changed signature") << "sig" << 403;
        QTest::newRow("a later expiry") << "expires" << 403;
        // The signature is bound to one recording: valid for the first id, it opens no other, even
        // one of the same owner.
        QTest::newRow("another recording's id") << "id" << 403;
        QTest::newRow("no signature") << "nosig" << 403;
        QTest::newRow("an hour later") << "later" << 403;
    }

    void signedAddressesPlayWithoutASignIn()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        const QString id = m_fx.storedId(recordingMetadata(QStringLiteral("Signed")), m_fx.ada());
        const QString other = m_fx.storedId(recordingMetadata(QStringLiteral("Other")), m_fx.ada());
        // Asking for the address takes Ada's sign-in; using it further down does not.
        const HttpResponse signedUrl = m_fx.call("GET", QStringLiteral("/api/recordings/%1/signed-url").arg(id), {}, m_fx.ada());
        QCOMPARE(signedUrl.status, 200);
        const QJsonObject answer = jsonObject(signedUrl);
        QCOMPARE(answer[QStringLiteral("contentType")].toString(), QStringLiteral("audio/mpeg"));
        QCOMPARE(answer[QStringLiteral("stream")], QJsonValue(false));
        QUrl url(answer[QStringLiteral("url")].toString());
        // The query holds the expiry and the signature, so only the part before it can be foretold
        // and compared.
        QCOMPARE(url.toString(QUrl::RemoveQuery), m_fx.service().url(QStringLiteral("/api/recordings/%1/audio").arg(id)).toString());
        QUrlQuery query(url);
        if (change == QLatin1String("sig")) {
            QString sig = query.queryItemValue(QStringLiteral("sig"));
            // Swaps one character for one that is sure to differ: '0' becomes '1', anything else
            // becomes '0'. The length stays the same, so only the value is wrong.
            sig[5] = sig[5] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
            // addQueryItem appends and does not replace, so the old item is removed first;
            // otherwise the address would carry both values.
            query.removeQueryItem(QStringLiteral("sig"));
            query.addQueryItem(QStringLiteral("sig"), sig);
        } else if (change == QLatin1String("expires")) {
            const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong();
            query.removeQueryItem(QStringLiteral("expires"));
            // Moves the expiry one day on and leaves the signature as it was, which shows that the
            // signature covers the expiry.
            query.addQueryItem(QStringLiteral("expires"), QString::number(expires + 86400));
        } else if (change == QLatin1String("id")) {
            url.setPath(QStringLiteral("/api/recordings/%1/audio").arg(other));
        } else if (change == QLatin1String("nosig")) {
            query.removeQueryItem(QStringLiteral("sig"));
        } else if (change == QLatin1String("later")) {
            // Moves the service's clock instead of waiting: 3601 seconds is one second more than
            // an hour. The clock is not set back here, which is why this row comes last and the
            // address is fetched before the move.
            QCOMPARE(m_fx.service().send("POST", QStringLiteral("/_dev/clock"), QByteArray("{\"advanceSeconds\": 3601}"),
                                    {{"X-Admin-Token", m_fx.service().adminToken()}})
                         .status,
                     200);
        }
        // QUrlQuery works on a copy, so the changes reach the address only here.
        url.setQuery(query);
        HttpRequest request;
        // The request carries the address alone, with no sign-in header, so whatever grants the
        // audio must be in the address itself.
        request.url = url;
        const HttpResponse played = m_fx.service().request(std::move(request));
        QCOMPARE(played.status, status);
        if (status == 200)
            QCOMPARE(played.body, m_fx.mp3());
        else
            QVERIFY(!jsonObject(played)[QStringLiteral("error")].toString().isEmpty());
    }

    void theSessionParameterGrantsTheAudio()
    {
        const QString id = m_fx.storedId(recordingMetadata(QStringLiteral("By session")), m_fx.ada());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("session"), QString::fromLatin1(m_fx.ada()));
        // The query is appended after arg() has run, so that percent escapes in it cannot be
        // mistaken for place markers.
        const HttpResponse mine = m_fx.service().get(QStringLiteral("/api/recordings/%1/audio?").arg(id) + query.query(QUrl::FullyEncoded));
        QCOMPARE(mine.status, 200);
        QCOMPARE(mine.body, m_fx.mp3());
        query.removeQueryItem(QStringLiteral("session"));
        query.addQueryItem(QStringLiteral("session"), QString::fromLatin1(m_fx.bo()));
        // Bo's session is valid but the recording is Ada's. The answer is 404, not 403, so it does
        // not reveal that the id exists.
        QCOMPARE(m_fx.service().get(QStringLiteral("/api/recordings/%1/audio?").arg(id) + query.query(QUrl::FullyEncoded)).status, 404);
    }

    void recordingsAndSignedAddressesSurviveARestart()
    {
        const QString id = m_fx.storedId(recordingMetadata(QStringLiteral("Kept")), m_fx.ada());
        const HttpResponse answer = m_fx.call("GET", QStringLiteral("/api/recordings/%1/signed-url").arg(id), {}, m_fx.ada());
        const QString url = jsonObject(answer)[QStringLiteral("url")].toString();
        // Both lists are taken before the stop and compared whole afterwards. QJsonArray compares
        // element by element, so a changed order would fail as well.
        const QJsonArray before = m_fx.list(m_fx.ada());
        const QJsonArray folderList = m_fx.folders(m_fx.ada());
        QCOMPARE(m_fx.service().stop(), 0);
        QVERIFY(m_fx.service().start());
        QCOMPARE(m_fx.list(m_fx.ada()), before);
        QCOMPARE(m_fx.folders(m_fx.ada()), folderList);
        // The port is new: the address keeps its path and query.
        const QUrl signedUrl(url);
        HttpRequest request;
        // Only the path and query of the old address are reused. The signature must therefore not
        // depend on the port, and what it is checked against must outlast the process.
        request.url = m_fx.service().url(signedUrl.path() + QLatin1Char('?') + signedUrl.query(QUrl::FullyEncoded));
        const HttpResponse played = m_fx.service().request(std::move(request));
        QCOMPARE(played.status, 200);
        QCOMPARE(played.body, m_fx.mp3());
    }
};

QTEST_GUILESS_MAIN(TestDevServiceRecordingAudio)
#include "tst_devservice_recording_audio.moc"
