/*
 * Drives the live HLS packaging of a DevService over HTTP: starting and joining sessions, keeping
 * them alive, reading playlists, segments and titles, and ending them. initTestCase() signs in,
 * looks up the stations' stream addresses and warms up the first pipeline; tests then call
 * started(), whose reply carries the station key and the playlist and now-playing addresses. One
 * service and its sessions are shared, so a test may join a session that an earlier one left
 * running. A session ends after five seconds without a keepalive, so tests that wait longer send
 * them in their loops, apart from the one that checks this ending.
 */
#include "devservice_harness.h"
#include "stream_checks.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// initTestCase() waits until the streams of this station and the next two are live, so the tests
// can start them without a wait of their own.
const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");
const QString kChimes = QStringLiteral("de000000-0000-4000-8000-000000000002");
const QString kSurf = QStringLiteral("de000000-0000-4000-8000-000000000003");
// A start on this station or the next one must fail with 502, so initTestCase() looks up their
// addresses but does not wait for them to go live.
const QString kGone = QStringLiteral("de000000-0000-4000-8000-0000000000f1");
const QString kRefused = QStringLiteral("de000000-0000-4000-8000-0000000000f2");
const QString kUntitled = QStringLiteral("de000000-0000-4000-8000-0000000000f5");

// The segment lines of a playlist, oldest first.
QStringList segmentsOf(const QByteArray &playlist)
{
    // Lines that begin with # are tags or comments in an M3U8 playlist, and what remains are
    // segment addresses: "#EXTM3U", "#EXTINF:1.0," and "seg7.ts" give just "seg7.ts". A playlist
    // with nothing but tags gives an empty list.
    QStringList out;
    for (const QByteArray &line : playlist.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            out << QString::fromUtf8(line.trimmed());
    return out;
}

int segmentNumber(const QString &uri)
{
    // Takes the digits right before ".ts" at the end, so "seg00042.ts" gives 42, also when it is
    // the tail of a full address. A name without them gives -1.
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.ts$"));
    const auto m = number.match(uri);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestDevServiceHls : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    QByteArray m_token;
    // Taken from the catalogue's own replies, because a start is accepted only for an address that
    // the catalogue has as a stream.
    QHash<QString, QString> m_address; // station id -> stream address

    DevService &service() { return *m_service; }

    // Takes whole addresses as the service hands them out and sends no credentials: playlists,
    // segments and titles have to be readable without a token.
    HttpResponse fetch(const QUrl &url)
    {
        HttpRequest r;
        r.url = url;
        return service().request(std::move(r));
    }

    HttpResponse post(const QString &path, const QJsonObject &body, const HttpHeaders &auth)
    {
        return service().send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), auth);
    }

    HttpResponse start(const QString &url, const HttpHeaders &auth)
    {
        return post(QStringLiteral("/api/radio/hls/start"), {{QStringLiteral("url"), url}}, auth);
    }

    // Starts (or joins) the station's session; an empty object when that failed.
    QJsonObject started(const QString &stationId)
    {
        const HttpResponse r = start(m_address.value(stationId), bearer(m_token));
        // The test macros cannot be used here, since they return without a value. The failure is
        // logged instead, and the caller checks for an empty object.
        if (r.status != 200)
            qWarning().noquote() << "start answered" << r.status << r.body;
        return r.status == 200 ? jsonObject(r) : QJsonObject();
    }

    bool keepalive(const QString &key)
    {
        return service().send("POST", QStringLiteral("/api/radio/hls/%1/keepalive").arg(key), std::nullopt, bearer(m_token)).status
            == 200;
    }

    // An unknown key gives an empty object, whose fields read as empty strings and false. A test
    // that expects false must therefore check another field as well.
    QJsonObject adminEntry(const QString &key)
    {
        const HttpResponse r = service().get(QStringLiteral("/_dev/hls"), HttpHeaders{{"X-Admin-Token", service().adminToken()}});
        for (const QJsonValue &entry : jsonArray(r))
            if (entry[QStringLiteral("stationKey")].toString() == key)
                return entry.toObject();
        return {};
    }

    // Searches by stream address and not by station key, since initTestCase() only prefetches and
    // has no key at that point.
    bool isReady(const QString &url)
    {
        const HttpResponse r = service().get(QStringLiteral("/_dev/hls"), HttpHeaders{{"X-Admin-Token", service().adminToken()}});
        for (const QJsonValue &entry : jsonArray(r))
            if (entry[QStringLiteral("url")].toString() == url && entry[QStringLiteral("ready")].toBool())
                return true;
        return false;
    }

    // The modes used here are "kill", which ends the session at once, and "freeze", which leaves
    // it answering but stops its playlist from growing.
    HttpResponse kill(const QString &key, const QString &mode)
    {
        return post(QStringLiteral("/_dev/hls/kill"), {{QStringLiteral("stationKey"), key}, {QStringLiteral("mode"), mode}},
                    HttpHeaders{{"X-Admin-Token", service().adminToken()}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The waits and limits in the tests are built on these numbers: a title every 2 seconds,
        // segments of 1 second, at most 6 of them in a playlist, and a session that ends after 5
        // seconds without a keepalive. Changing one of them means going through the tests again.
        m_service = std::make_unique<DevService>(QStringList{
            QStringLiteral("--title-interval"), QStringLiteral("2"), QStringLiteral("--hls-segment"), QStringLiteral("1"),
            QStringLiteral("--hls-window"), QStringLiteral("6"), QStringLiteral("--keepalive-timeout"), QStringLiteral("5")});
        QVERIFY(m_service->start());
        m_token = signIn(service()).access;
        for (const QString &id : {kMelody, kChimes, kSurf, kGone, kRefused, kUntitled})
            m_address[id] = jsonObject(service().get(QStringLiteral("/api/radio/stations/") + id))[QStringLiteral("url")].toString();
        for (const QString &id : {kMelody, kChimes, kSurf})
            QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(service(), QUrl(m_address[id])), 20000);
        // The first pipeline loads the plugins, which is slow under sanitizers: not in any test's time.
        QCOMPARE(post(QStringLiteral("/api/radio/hls/prefetch"), {{QStringLiteral("urls"), QJsonArray{m_address[kMelody]}}},
                      bearer(m_token))
                     .status,
                 200);
        QTRY_VERIFY_WITH_TIMEOUT(isReady(m_address[kMelody]), 90000);
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_service->stop(), 0);
    }

    void everyLiveEndpointWantsAValidToken_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("credentials"); // none, bearer, session; "bad" ones carry a wrong token
        QTest::addColumn<int>("status");
        QTest::newRow("start without token") << "/api/radio/hls/start" << "none" << 401;
        QTest::newRow("start, wrong bearer") << "/api/radio/hls/start" << "bad bearer" << 401;
        QTest::newRow("start, wrong session") << "/api/radio/hls/start" << "bad session" << 401;
        QTest::newRow("start, session parameter") << "/api/radio/hls/start" << "session" << 200;
        // No session has this key, yet the answer is 401 and not 404: the token is checked before
        // the key is looked up.
        QTest::newRow("keepalive without token") << "/api/radio/hls/anykey/keepalive" << "none" << 401;
        QTest::newRow("prefetch, wrong bearer") << "/api/radio/hls/prefetch" << "bad bearer" << 401;
    }

    void everyLiveEndpointWantsAValidToken()
    {
        QFETCH(QString, path);
        QFETCH(QString, credentials);
        QFETCH(int, status);
        // "bearer" and "bad bearer" take the same path below and differ only in the token chosen
        // here; the same goes for "session". "none" matches neither branch and sends nothing.
        const QByteArray token = credentials.startsWith(QLatin1String("bad")) ? QByteArray("not-a-token") : m_token;
        HttpHeaders headers;
        if (credentials.endsWith(QLatin1String("bearer")))
            headers = bearer(token);
        if (credentials.endsWith(QLatin1String("session")))
            path += QStringLiteral("?session=") + QString::fromLatin1(token);
        // Holds the fields of both endpoints, so one body suits a start and a prefetch alike, and
        // a 401 can only come from the credentials.
        const QJsonObject body{{QStringLiteral("url"), m_address[kMelody]},
                               {QStringLiteral("urls"), QJsonArray{m_address[kMelody]}}};
        const HttpResponse r = post(path, body, headers);
        QCOMPARE(r.status, status);
        if (status == 401)
            QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    // There are two kinds of refusal: 400 for a value that is not an http address at all, and 403
    // for a well-formed one that is not a stream in the catalogue.
    void onlyCatalogueStreamsArePackaged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<int>("status");
        for (const char *path : {"/api/radio/hls/start", "/api/radio/hls/prefetch"}) {
            const QString p = QString::fromLatin1(path);
            // The last part of the path goes in front, as in "start: ftp" and "prefetch: ftp", to
            // keep the row names distinct.
            const QByteArray name = QByteArray(path).split('/').last() + ": ";
            QTest::newRow(name + "local file") << p << QJsonValue(QStringLiteral("file:///etc/passwd")) << 400;
            QTest::newRow(name + "ftp") << p << QJsonValue(QStringLiteral("ftp://127.0.0.1/x.mp3")) << 400;
            QTest::newRow(name + "another host") << p << QJsonValue(QStringLiteral("http://127.0.0.1:9/stream.mp3")) << 403;
            // This page is on the service's own host, so the right host alone is not enough.
            QTest::newRow(name + "a station's homepage")
                << p << QJsonValue(service().url(QStringLiteral("/demo/")).toString()) << 403;
            QTest::newRow(name + "not a text") << p << QJsonValue(7) << 400;
        }
        // Undefined stands for a missing field: the test then sends an empty object.
        QTest::newRow("start: no url") << "/api/radio/hls/start" << QJsonValue(QJsonValue::Undefined) << 400;
    }

    void onlyCatalogueStreamsArePackaged()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, url);
        QFETCH(int, status);
        QJsonObject body;
        if (!url.isUndefined())
            body = path.endsWith(QLatin1String("prefetch")) ? QJsonObject{{QStringLiteral("urls"), QJsonArray{url}}}
                                                            : QJsonObject{{QStringLiteral("url"), url}};
        const HttpResponse r = post(path, body, bearer(m_token));
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    void aKeptAlivePlaylistGrowsAndServesSegments()
    {
        const QJsonObject session = started(kMelody);
        QVERIFY(!session.isEmpty());
        const QString key = session[QStringLiteral("stationKey")].toString();
        const QUrl playlist(session[QStringLiteral("playlistUrl")].toString());
        QCOMPARE(playlist.authority(), service().url(QString()).authority());
        // An unguessable folder: at least 128 bits in base64url.
        static const QRegularExpression secretPath(QStringLiteral("^/hls/([A-Za-z0-9_-]{22,})/[^/]+$"));
        // Each base64url character carries 6 bits, so 22 of them hold 132 bits, while 21 would
        // hold only 126.
        QVERIFY2(secretPath.match(playlist.path()).hasMatch(), qPrintable(playlist.path()));

        // Longer than the keepalive timeout (5 s): only the keepalives keep it.
        QSet<int> newest;
        // With a pause of 500 ms per round, about 14 playlists are read, and a 1-second segment is
        // the newest in about two of them. The set counts it once.
        const QDeadlineTimer until(7000);
        while (!until.hasExpired()) {
            QVERIFY(keepalive(key));
            const HttpResponse r = fetch(playlist);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.headers.value("Content-Type").value_or(QByteArray()), QByteArray("application/vnd.apple.mpegurl"));
            QVERIFY(r.body.startsWith("#EXTM3U"));
            // This tag would tell a player that the stream is over and that no more segments will
            // come.
            QVERIFY(!r.body.contains("#EXT-X-ENDLIST"));
            const QStringList segments = segmentsOf(r.body);
            QVERIFY(!segments.isEmpty());
            QVERIFY(segments.size() <= 6);
            newest.insert(segmentNumber(segments.last()));
            QTest::qWait(500);
        }
        // Seven seconds have room for about seven new segments. Four are enough to show growth and
        // leave slack for a slow machine. Names without a number would all be -1 and count as one.
        QVERIFY2(newest.size() >= 4, qPrintable(QString::number(newest.size())));

        // Read afresh because the window moves on. The newest segment is used, as it stays in the
        // window longest, and it is resolved against the playlist's address so that a relative
        // name works too.
        const QStringList segments = segmentsOf(fetch(playlist).body);
        const HttpResponse segment = fetch(playlist.resolved(QUrl(segments.last())));
        QCOMPARE(segment.status, 200);
        QCOMPARE(segment.headers.value("Content-Type").value_or(QByteArray()), QByteArray("video/mp2t"));
        // An MPEG transport stream is made of 188-byte packets that each begin with the sync byte
        // 0x47. Two packets are the least that lets the test look at the start of the second one,
        // at offset 188.
        QVERIFY(segment.body.size() >= 2 * 188);
        QCOMPARE(segment.body.size() % 188, 0);
        QCOMPARE(segment.body.at(0), char(0x47));
        QCOMPARE(segment.body.at(188), char(0x47));
    }

    void theSameAddressJoinsTheSameSession()
    {
        const QJsonObject first = started(kMelody);
        const QJsonObject second = started(kMelody);
        QVERIFY(!first.isEmpty());
        // Compares the whole replies, so the key and both addresses must be the same.
        QCOMPARE(second, first);
        const QJsonObject other = started(kSurf);
        QVERIFY(other[QStringLiteral("stationKey")] != first[QStringLiteral("stationKey")]);
        QVERIFY(other[QStringLiteral("playlistUrl")] != first[QStringLiteral("playlistUrl")]);
    }

    void keepaliveKnowsOnlyRunningSessions()
    {
        const QString key = started(kMelody)[QStringLiteral("stationKey")].toString();
        QVERIFY(keepalive(key));
        const HttpResponse unknown = service().send("POST", QStringLiteral("/api/radio/hls/nosuchkey/keepalive"), std::nullopt,
                                                    bearer(m_token));
        QCOMPARE(unknown.status, 404);
        QVERIFY(!jsonObject(unknown)[QStringLiteral("error")].toString().isEmpty());
    }

    void theSideChannelFollowsTheTitles_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("source");
        QTest::newRow("MP3 with ICY") << kMelody << "icy";
        QTest::newRow("chained Ogg") << kChimes << "stream";
    }

    void theSideChannelFollowsTheTitles()
    {
        QFETCH(QString, station);
        QFETCH(QString, source);
        const QJsonObject session = started(station);
        QVERIFY(!session.isEmpty());
        const QUrl nowPlaying(session[QStringLiteral("nowPlayingUrl")].toString());
        QStringList seen;
        const QDeadlineTimer deadline(15000);
        // Titles change every 2 seconds, so two should turn up well within 15. The keepalive
        // belongs inside the loop, since the wait can last three times the session's timeout.
        while (announced(seen).size() < 2 && !deadline.hasExpired()) {
            keepalive(session[QStringLiteral("stationKey")].toString());
            // As the app asks: any query, no credentials.
            QUrl url = nowPlaying;
            url.setQuery(QStringLiteral("t=%1").arg(QDateTime::currentMSecsSinceEpoch()));
            const QJsonObject reply = jsonObject(fetch(url));
            QCOMPARE(reply[QStringLiteral("source")].toString(), source);
            const QString title = reply[QStringLiteral("title")].toString();
            // Only changes are recorded: the replies A, A, B, A leave A, B, A.
            if (seen.isEmpty() || seen.last() != title)
                seen << title;
            QTest::qWait(300);
        }
        QVERIFY2(announced(seen).size() >= 2, qPrintable(seen.join(QLatin1String(" | "))));
        for (const QString &title : announced(seen))
            QVERIFY2(title.contains(QLatin1String(" - ")), qPrintable(title));
    }

    void aStationWithoutTitlesSaysNone()
    {
        const QJsonObject session = started(kUntitled);
        QVERIFY(!session.isEmpty());
        const QJsonObject reply = jsonObject(fetch(QUrl(session[QStringLiteral("nowPlayingUrl")].toString())));
        // Compares the whole object, so even an empty title beside the source would fail.
        QCOMPARE(reply, (QJsonObject{{QStringLiteral("source"), QStringLiteral("none")}}));
    }

    void brokenStationsFailTheStart_data()
    {
        QTest::addColumn<QString>("station");
        QTest::newRow("404") << kGone;
        QTest::newRow("refused") << kRefused;
    }

    void brokenStationsFailTheStart()
    {
        QFETCH(QString, station);
        const HttpResponse r = start(m_address[station], bearer(m_token));
        // Not 403, because the address is in the catalogue; it is the station behind it that gives
        // no stream.
        QCOMPARE(r.status, 502);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    void prefetchWarmsASessionThatAStartJoins()
    {
        const HttpResponse r = post(QStringLiteral("/api/radio/hls/prefetch"),
                                    {{QStringLiteral("urls"), QJsonArray{m_address[kChimes]}}}, bearer(m_token));
        QCOMPARE(r.status, 200);
        const QJsonObject session = started(kChimes);
        QVERIFY(!session.isEmpty());
        const QJsonObject entry = adminEntry(session[QStringLiteral("stationKey")].toString());
        // An entry that was not found would read as false for prefetchOnly too, so the address is
        // compared first. The false then shows that the start has taken over the prefetched
        // session.
        QCOMPARE(entry[QStringLiteral("url")].toString(), m_address[kChimes]);
        QCOMPARE(entry[QStringLiteral("prefetchOnly")].toBool(), false);
    }

    void theCastingPlaylistHoldsBackTheNewestSeconds()
    {
        const QJsonObject session = started(kMelody);
        const QString key = session[QStringLiteral("stationKey")].toString();
        const QUrl playlist(session[QStringLiteral("playlistUrl")].toString());
        // Holding back 3 seconds needs older segments to be left over, so this waits for a full
        // window of 6. The keepalive is part of the condition and goes out at each poll, as the
        // wait may last 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(keepalive(key) && segmentsOf(fetch(playlist).body).size() >= 6, 10000);
        const HttpResponse at = service().get(QStringLiteral("/api/radio/hls/%1/at?back=3").arg(key));
        // Read after the held-back playlist, so the live one can only have moved on since. If its
        // newest segment is 20, the held one must end between 15 and 17: 3 seconds were asked for,
        // and up to 2 more are allowed for segments finished between the two requests.
        const QStringList live = segmentsOf(fetch(playlist).body);
        QCOMPARE(at.status, 200);
        QVERIFY(at.body.startsWith("#EXTM3U"));
        const QStringList held = segmentsOf(at.body);
        QVERIFY(!held.isEmpty());
        const int behind = segmentNumber(live.last()) - segmentNumber(held.last());
        QVERIFY2(behind >= 3 && behind <= 5, qPrintable(QString::number(behind)));
        // This playlist is served under /api/radio/hls/ and its segments under /hls/, so plain
        // names would resolve to the wrong folder. The entries must be full addresses.
        QVERIFY(held.first().startsWith(service().url(QStringLiteral("/hls/")).toString()));
        QCOMPARE(fetch(QUrl(held.last())).status, 200);
        QCOMPARE(service().get(QStringLiteral("/api/radio/hls/nosuchkey/at?back=3")).status, 404);
    }

    void aSessionWithoutKeepaliveEndsAndItsFilesGo()
    {
        const QJsonObject session = started(kSurf);
        QVERIFY(!session.isEmpty());
        const QString key = session[QStringLiteral("stationKey")].toString();
        const QString folder = adminEntry(key)[QStringLiteral("directory")].toString();
        // The file has to be there now, or its absence later would prove nothing.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/live.m3u8")));
        const QUrl playlist(session[QStringLiteral("playlistUrl")].toString());
        // The polling reads the playlist again and again, and the session still has to end: only a
        // keepalive prolongs it, not a listener's requests.
        QTRY_COMPARE_WITH_TIMEOUT(fetch(playlist).status, 404, 15000);
        // The files may go a little later than the first 404, so this check is repeated too.
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QVERIFY(!keepalive(key));
        QCOMPARE(fetch(QUrl(session[QStringLiteral("nowPlayingUrl")].toString())).status, 404);
    }

    void aFrozenSessionStopsGrowing()
    {
        const QJsonObject session = started(kMelody);
        const QString key = session[QStringLiteral("stationKey")].toString();
        const QUrl playlist(session[QStringLiteral("playlistUrl")].toString());
        QCOMPARE(kill(key, QStringLiteral("freeze")).status, 200);
        const QByteArray before = fetch(playlist).body;
        // Long enough for two 1-second segments, so a running playlist would have changed, and
        // short enough that the session does not reach its 5-second timeout.
        QTest::qWait(2500);
        QVERIFY(keepalive(key));
        const HttpResponse after = fetch(playlist);
        // A frozen session still answers keepalives and playlist requests with 200 and shows no
        // end tag. That the list stays the same is the only sign a player gets.
        QCOMPARE(after.status, 200);
        QCOMPARE(after.body, before);
        QVERIFY(!after.body.contains("#EXT-X-ENDLIST"));

        // Starting again, as a listener recovering from the stall does, gives a fresh session.
        const QJsonObject again = started(kMelody);
        QVERIFY(!again.isEmpty());
        QVERIFY(again[QStringLiteral("stationKey")].toString() != key);
        QCOMPARE(fetch(QUrl(again[QStringLiteral("playlistUrl")].toString())).status, 200);
    }

    void aKilledSessionIsGoneAndAFreshStartRecovers()
    {
        const QJsonObject session = started(kMelody);
        const QString key = session[QStringLiteral("stationKey")].toString();
        const QUrl playlist(session[QStringLiteral("playlistUrl")].toString());
        // Takes effect before the reply arrives: the 404 on the next line is expected at once,
        // while the expiry test has to poll for it.
        QCOMPARE(kill(key, QStringLiteral("kill")).status, 200);
        QCOMPARE(fetch(playlist).status, 404);
        QVERIFY(!keepalive(key));
        QCOMPARE(kill(key, QStringLiteral("kill")).status, 404);

        const QJsonObject again = started(kMelody);
        QVERIFY(!again.isEmpty());
        QVERIFY(again[QStringLiteral("stationKey")].toString() != key);
        QCOMPARE(fetch(QUrl(again[QStringLiteral("playlistUrl")].toString())).status, 200);
    }

    void theTestControlsWantTheAdminToken()
    {
        // The token is checked before the body, so the empty object does not matter. No token
        // gives 401, a wrong one 403.
        QCOMPARE(post(QStringLiteral("/_dev/hls/kill"), {}, {}).status, 401);
        QCOMPARE(service().get(QStringLiteral("/_dev/hls"), HttpHeaders{{"X-Admin-Token", "wrong"}}).status, 403);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceHls)
#include "tst_devservice_hls.moc"
