/*
 * Plays real audio through one speaker process and checks its transport state, position, track
 * details and log. m_media is the web server it fetches from, with a ten second episode, a paced
 * radio stream with inline titles, a stream that sends headers only and a sliding HLS playlist.
 * initTestCase() sets up those routes and then starts the speaker; cleanup() stops playback after
 * each test, since all tests share it. Playback changes in its own time, so most checks poll the
 * speaker until the expected value shows.
 */
#include "async_test.h"
#include "devspeaker_process.h"
#include "exceptions.h"
#include "koru.h"
#include "playback/audio_fixtures.h"
#include "scripted_http_peer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn::testing;
using namespace Qt::StringLiterals;
using Reply = ScriptedHttpPeer::Reply;
using wavelorn::HttpHeaders;

namespace {

const QString speakerIp = u"127.0.5.3"_s;
// A ceiling, not a delay: the QTRY macros go on as soon as their check holds.
constexpr int audioWaitMs = 20000;

// Seconds of an "H:MM:SS" text; -1 for anything else.
int seconds(const QString &time)
{
    // "0:01:05" splits into three parts and gives 0 + 60 + 5 = 65. A text without exactly three
    // parts gives -1, which fails checks such as position() >= 1, so polling simply goes on.
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    return parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
}

// A file as a web server hands it out: whole, or from a byte offset when asked (seeking needs it).
Reply servedFile(const ScriptedHttpPeer::Request &request, const QByteArray &file)
{
    // Only the start of the range is used, and the reply runs to the end of the file. With 1000
    // bytes, "bytes=400-" yields bytes 400 to 999 with status 206 and Content-Range "bytes
    // 400-999/1000". A header that names no start does not match and gets the whole file.
    static const QRegularExpression range(u"^bytes=(\\d+)-"_s);
    const auto match = range.match(QString::fromLatin1(request.headers.value("Range").value_or(QByteArray())));
    const qsizetype from = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    // The last valid offset is size - 1, so a start equal to the size is already out of range.
    if (from >= file.size())
        return Reply::text(416, {});
    Reply reply = Reply::text(from > 0 ? 206 : 200, file.mid(from), "audio/mpeg");
    reply.headers.set("Accept-Ranges", "bytes");
    if (from > 0)
        reply.headers.set("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(file.size() - 1)
                                               + '/' + QByteArray::number(file.size()));
    return reply;
}

} // namespace

class TestDevSpeakerPlayback : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScriptedHttpPeer m_media;
    // Declared after m_media, so it is destroyed first: the speaker process ends before the server
    // it streams from goes away.
    std::unique_ptr<DevSpeakerProcess> m_speaker;

    koru::Koru &speaker() { return koru::Koru::forAddress(speakerIp); }
    // Each call sends a new request. The QTRY macros evaluate their expression again on every try,
    // so they see the speaker's current state.
    QString state() { return await(speaker().getCurrentTransportInfo()).value(u"current_transport_state"_s); }
    koru::Results track() { return await(speaker().getCurrentTrackInfo()); }
    int position() { return seconds(track().value(u"position"_s)); }

    QElapsedTimer m_live;

    // A live window of six one-second segments that slides a segment a second.
    bool serveLiveHls()
    {
        const QString dir = m_dir.filePath(u"hls"_s);
        QDir().mkpath(dir);
        const QList<HlsSegment> segments = writeHlsSegments(dir, 30);
        // Also keeps segments.size() - 6 positive, which the playlist route below uses as its last
        // window start.
        if (segments.size() < 20)
            return false;
        m_live.start();
        m_media.route("GET", u"/hls/live.m3u8"_s, [this, segments](const ScriptedHttpPeer::Request &) {
            // The window starts at the number of whole seconds since m_live.start(), so at 3.4 s
            // it lists segments 3 to 8. With 30 segments the start stops at 24, and the playlist
            // then rests on the last six. The clock runs from initTestCase(), not from the first
            // playlist request.
            const int first = std::min<int>(int(m_live.elapsed() / 1000), int(segments.size()) - 6);
            return Reply::text(200, livePlaylist(segments, first, 6), "application/vnd.apple.mpegurl");
        });
        for (const HlsSegment &segment : segments) {
            QFile file(dir + QLatin1Char('/') + segment.name);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            m_media.route("GET", u"/hls/"_s + segment.name, Reply::text(200, file.readAll(), "video/mp2t"));
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // GStreamer has to be initialised before anything else in this process uses it.
        gst_init(nullptr, nullptr);
        const QByteArray episode = encodeMp3Tone(m_dir.filePath(u"episode.mp3"_s), 10);
        const QByteArray radio = encodeMp3Tone(m_dir.filePath(u"radio.mp3"_s), 40);
        QVERIFY(!episode.isEmpty() && !radio.isEmpty());
        QVERIFY(m_media.start());
        m_media.route("GET", u"/episode.mp3"_s, [episode](const ScriptedHttpPeer::Request &r) { return servedFile(r, episode); });
        // The 8000 here and the icy-metaint header below must agree. The player counts that many
        // audio bytes before each title block, and with another number it would take title bytes
        // for sound.
        const QByteArray icy = icyInterleave(radio, 8000, [](int) { return u"Alpha - One"_s; });
        m_media.route("GET", u"/radio"_s, Reply::streamed([icy](ResponseWriter *writer) {
            writer->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}, {"icy-metaint", "8000"}, {"icy-name", "Test FM"}});
            sendPaced(writer, icy, 18000);
        }));
        m_media.route("GET", u"/silent"_s, Reply::streamed([](ResponseWriter *writer) {
            writer->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}}); // and never a byte
        }));
        QVERIFY(serveLiveHls());
        m_speaker = std::make_unique<DevSpeakerProcess>(speakerIp, QStringList{u"--report-interval"_s, u"1"_s});
        QVERIFY(m_speaker->start());
    }

    // Runs after failed tests too, and after tests that have already stopped playback, so the
    // speaker has to accept a stop while stopped.
    void cleanup() { await(speaker().stop()); }

    void cleanupTestCase() { QCOMPARE(m_speaker->stop(), 0); }

    void anEpisodePlaysPausesSeeksAndEnds()
    {
        await(speaker().playUri(m_media.baseUrl() + u"/episode.mp3"_s, false, u"Episode One"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state(), u"PLAYING"_s, audioWaitMs);
        QVERIFY(m_speaker->waitForLog(u"audio flowing: first buffer at the sink"_s));
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 1, audioWaitMs);
        QVERIFY(m_speaker->waitForLog(u"s of audio at the sink"_s));
        koru::Results info = track();
        QCOMPARE(info.value(u"duration"_s), u"0:00:10"_s);
        QCOMPARE(info.value(u"title"_s), u"Episode One"_s);
        QCOMPARE(info.value(u"playlist_position"_s), u"1"_s);

        await(speaker().pause());
        QCOMPARE(state(), u"PAUSED_PLAYBACK"_s);
        const int paused = position();
        // Positions come in whole seconds, so the wait is longer than one: a clock still running
        // would show a different value.
        QTest::qWait(1200);
        QCOMPARE(position(), paused);

        await(speaker().seek(u"0:00:06"_s));
        // An exact match is possible because playback is still paused, so the position stays at 6
        // once the seek is done. After play() below only a lower bound is checked, as the value
        // moves between polls.
        QTRY_COMPARE_WITH_TIMEOUT(position(), 6, audioWaitMs);
        await(speaker().play());
        QTRY_COMPARE_WITH_TIMEOUT(state(), u"PLAYING"_s, audioWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 7, audioWaitMs);

        // As a speaker does at the end of its only track: stopped, back at the start.
        QTRY_COMPARE_WITH_TIMEOUT(state(), u"STOPPED"_s, audioWaitMs);
        QCOMPARE(track().value(u"position"_s), u"0:00:00"_s);
        QVERIFY(m_speaker->log().contains(u"reached the end of"_s));
    }

    void aRadioCastReportsItsStreamTitle()
    {
        await(speaker().playUri(m_media.baseUrl() + u"/radio"_s, true, u"Test FM"_s));
        QTRY_COMPARE_WITH_TIMEOUT(state(), u"PLAYING"_s, audioWaitMs);
        // The title travels inside the audio data and may come after PLAYING, hence the polling.
        // "Alpha - One" is split at the dash into artist "Alpha" and title "One".
        QTRY_COMPARE_WITH_TIMEOUT(track().value(u"title"_s), u"One"_s, audioWaitMs);
        koru::Results info = track();
        QCOMPARE(info.value(u"artist"_s), u"Alpha"_s);
        QCOMPARE(info.value(u"duration"_s), u"0:00:00"_s);
        QCOMPARE(info.value(u"uri"_s), u"x-rincon-mp3radio://127.0.0.1:%1/radio"_s.arg(m_media.port()));
        QVERIFY(info.value(u"metadata"_s).contains(u"<r:streamContent"_s));
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 1, audioWaitMs);
        QVERIFY(m_speaker->log().contains(u"stream title: Alpha - One"_s));

        // Media info keeps describing the station, "Test FM", while the track info above follows
        // the current song.
        const auto media = await(speaker().avTransport().sendCommand(u"GetMediaInfo"_s, {{u"InstanceID"_s, u"0"_s}}));
        QCOMPARE(media.value(u"CurrentURI"_s), info.value(u"uri"_s));
        QVERIFY(media.value(u"CurrentURIMetaData"_s).contains(u"<dc:title>Test FM</dc:title>"_s));

        try {
            await(speaker().seek(u"0:00:05"_s));
            QFAIL("a live stream seeked");
        } catch (const koru::KoruUPnPException &fault) {
            QCOMPARE(fault.errorCode(), 701);
        }
        await(speaker().stop());
        QCOMPARE(state(), u"STOPPED"_s);
    }

    void anHlsStationPlaysAsRadio()
    {
        await(speaker().playUri(u"hls-radio://127.0.0.1:%1/hls/live.m3u8"_s.arg(m_media.port())));
        QTRY_COMPARE_WITH_TIMEOUT(state(), u"PLAYING"_s, audioWaitMs);
        // Segments last one second, so reaching 2 takes more than one of them.
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 2, audioWaitMs);
        QCOMPARE(track().value(u"duration"_s), u"0:00:00"_s);
        QVERIFY(!m_media.requestsTo(u"/hls/live.m3u8"_s).isEmpty());
    }

    void aStreamThatSendsNothingStaysTransitioning()
    {
        await(speaker().playUri(m_media.baseUrl() + u"/silent"_s, true));
        // Waiting for the request first shows that the speaker has really connected. TRANSITIONING
        // then means a stream without audio, not one still to be opened.
        QTRY_VERIFY_WITH_TIMEOUT(!m_media.requestsTo(u"/silent"_s).isEmpty(), audioWaitMs);
        QCOMPARE(state(), u"TRANSITIONING"_s);
        QCOMPARE(track().value(u"position"_s), u"0:00:00"_s);
        await(speaker().stop());
        QCOMPARE(state(), u"STOPPED"_s);
    }

    void theSpeakersOwnStopShowsAsStopped()
    {
        await(speaker().playUri(m_media.baseUrl() + u"/radio"_s, true));
        QTRY_COMPARE_WITH_TIMEOUT(state(), u"PLAYING"_s, audioWaitMs);
        QNetworkAccessManager network;
        QNetworkReply *reply = network.post(QNetworkRequest(QUrl(u"http://%1:1400/dev/stop"_s.arg(speakerIp))), QByteArray());
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
        // Compared once without polling, so the speaker has to be stopped by the time it answers
        // the POST.
        QCOMPARE(state(), u"STOPPED"_s);
        QVERIFY(m_speaker->log().contains(u"stopped from outside"_s));
    }

    void castUriFormsAreFetchedOverHttp_data()
    {
        QTest::addColumn<QString>("uri"); // %1: host and port of the media server
        QTest::addColumn<QString>("path");
        QTest::newRow("radio") << u"x-rincon-mp3radio://%1/forms/radio"_s << u"/forms/radio"_s;
        QTest::newRow("hls, host form") << u"hls-radio://%1/forms/live.m3u8"_s << u"/forms/live.m3u8"_s;
        // The hls-radio scheme can be followed by a host or by a complete http address; both have
        // to lead to a plain HTTP request for the path.
        QTest::newRow("hls, whole address") << u"hls-radio://http://%1/forms/at"_s << u"/forms/at"_s;
        QTest::newRow("episode") << u"http://%1/forms/episode.mp3"_s << u"/forms/episode.mp3"_s;
    }
    void castUriFormsAreFetchedOverHttp()
    {
        QFETCH(QString, uri);
        QFETCH(QString, path);
        const QString sent = uri.arg(u"127.0.0.1:%1"_s.arg(m_media.port()));
        await(speaker().playUri(sent));
        QTRY_VERIFY_WITH_TIMEOUT(!m_media.requestsTo(path).isEmpty(), audioWaitMs);
        // Nothing is there: the speaker says so and stops.
        QTRY_COMPARE_WITH_TIMEOUT(await(speaker().getCurrentTransportInfo()).value(u"current_transport_status"_s),
                                  u"ERROR_OCCURRED"_s, audioWaitMs);
        // An idle speaker is STOPPED as well, so this says something only after the error status
        // has shown. The URI below must read back as it was sent, not as the http address used for
        // fetching.
        QCOMPARE(state(), u"STOPPED"_s);
        QCOMPARE(track().value(u"uri"_s), sent);
    }
};

QTEST_GUILESS_MAIN(TestDevSpeakerPlayback)
#include "tst_devspeaker_playback.moc"
