#include "audio_fixtures.h"
#include "scripted_http_peer.h"

#include "core/scheduler.h"
#include "gst/gst_audio_engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

using Reply = ScriptedHttpPeer::Reply;

// Runs an engine call that is expected to complete soon and well.
bool settle(QCoro::Task<> task)
{
    // qWaitFor keeps the event loop running, so the task can finish on this thread. A task still
    // pending after 5 s gives false just as a failed one does, so callers wrap the result in
    // QVERIFY.
    auto outcome = track(std::move(task));
    return QTest::qWaitFor([&]() { return outcome->done; }, 5000) && !outcome->error;
}

// Position as the pipeline itself reports it, bypassing the engine's own position(). A query that
// fails leaves -1, which falls short of the lower bounds the tests compare it with.
gint64 streamTimeNs(GstElement *pipeline)
{
    gint64 position = -1;
    gst_element_query_position(pipeline, GST_FORMAT_TIME, &position);
    return position;
}

// The timeout of 0 makes this a poll: it returns at once, and a state change still under way does
// not count as SUCCESS. Callers repeat it through QTRY_VERIFY.
bool settledIn(GstElement *pipeline, GstState wanted)
{
    GstState state = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    return gst_element_get_state(pipeline, &state, &pending, 0) == GST_STATE_CHANGE_SUCCESS && state == wanted;
}

} // namespace

class TestGstAudioEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    static bool processMapsMention(const char *library)
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

    static bool pipelineHas(GstElement *pipeline, const char *factoryName)
    {
        bool found = false;
        GstIterator *it = gst_bin_iterate_recurse(GST_BIN(pipeline));
        GValue item = G_VALUE_INIT;
        while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
            found = factory && g_str_equal(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), factoryName);
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
        return found;
    }

    void initTestCase()
    {
        // GStreamer has to be initialised before any element or pipeline is created, hence here,
        // ahead of the test slots.
        gst_init(nullptr, nullptr);
        QVERIFY(m_dir.isValid());
    }

    void fileLoadsPlaysSeeksAndChangesSpeedWithPitchKept()
    {
        const QString path = m_dir.filePath(QStringLiteral("tone.ogg"));
        QCOMPARE(writeOggTone(path, 8), QString());
        QtScheduler scheduler;
        GstAudioEngine engine(scheduler);

        auto load = track(engine.setSource(QUrl::fromLocalFile(path), 15s));
        // Checked before the event loop has run again: setSource must switch to Loading within the
        // call itself, not some time later.
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Loading}));
        QTRY_VERIFY(load->done);
        QCOMPARE(outcomeKind(*load), QStringLiteral("ok"));
        QVERIFY(engine.duration());
        // The tone is 8 s long; anything from 7901 to 8099 ms passes, which leaves room for codec
        // padding.
        QVERIFY2(qAbs(engine.duration()->count() - 8000) < 100, qPrintable(QString::number(engine.duration()->count())));
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Ready}));

        QList<qint64> positions;
        connect(&engine, &AudioEngine::positionChanged, this, [&]() { positions.append(engine.position().count()); });
        engine.play();
        QCOMPARE(engine.playerState(), (EnginePlayerState{true, ProcessingState::Ready}));
        QTRY_VERIFY(engine.position() > 600ms);
        QVERIFY2(positions.size() >= 3, "position is delivered repeatedly while playing");

        // An accurate seek: playback goes on from the target, never from a point before it.
        positions.clear();
        // Waiting until 5400 ms collects several position reports after the jump. Each may lie at
        // most 50 ms before the target, so 4950 passes and 4949 fails. The list was cleared first
        // because reports from before the seek, near 600 ms, would break that bound.
        QVERIFY(settle(engine.seek(5s)));
        QTRY_VERIFY(engine.position() >= 5400ms);
        for (qint64 p : std::as_const(positions))
            QVERIFY2(p >= 4950, qPrintable(QStringLiteral("position %1 after a seek to 5000").arg(p)));

        GstElement *playbin = engine.pipeline();
        QVERIFY(playbin);
        QVERIFY(containsElement(playbin, "scaletempo"));
        GstPad *sinkPad = audioSinkPad(playbin);
        QVERIFY(sinkPad);
        SegmentWatch watch(sinkPad);
        // Gives back the reference audioSinkPad returned; the watch goes on being read below.
        gst_object_unref(sinkPad);

        // Going back to 1 s leaves 7 s of audio, about 3.5 s of real time at double speed. That is
        // enough for the measurement below, which needs 800 ms of running time.
        QVERIFY(settle(engine.seek(1s)));
        QVERIFY(settle(engine.setSpeed(2.0)));
        // Only the newest segment counts, since older ones may still carry the normal speed. An
        // applied rate of 2.0 says that an element upstream has already done the speeding up.
        const auto doubled = [&]() {
            const auto segments = watch.segments();
            return !segments.isEmpty() && qFuzzyCompare(segments.last().appliedRate, 2.0);
        };
        QTRY_VERIFY(doubled());
        // The sink still runs at rate 1: the tempo filter stretched the audio, so the pitch stays.
        QCOMPARE(watch.segments().last().rate, 1.0);

        // Stream time runs twice as fast as the sink's running time.
        QTRY_VERIFY(settledIn(playbin, GST_STATE_PLAYING) && streamTimeNs(playbin) > 1200 * GST_MSECOND);
        // Sampled only once the pipeline has settled in PLAYING and passed 1200 ms, so neither the
        // flush of the rate change nor the start at 1 s distorts the two baselines.
        const gint64 position0 = streamTimeNs(playbin);
        const GstClockTime running0 = gst_element_get_current_running_time(playbin);
        QTRY_VERIFY(gst_element_get_current_running_time(playbin) - running0 >= 800 * GST_MSECOND);
        // Stream time gained divided by running time gained: 1600 ms of audio in 800 ms gives 2.0.
        // The bounds absorb the moments that pass between the separate queries, yet still exclude
        // 1.0, the result if the speed had no effect.
        const double ratio = double(streamTimeNs(playbin) - position0)
                             / double(gst_element_get_current_running_time(playbin) - running0);
        QVERIFY2(ratio > 1.6 && ratio < 2.4, qPrintable(QString::number(ratio)));

        engine.setVolume(0.25);
        gdouble volume = 0;
        g_object_get(playbin, "volume", &volume, nullptr);
        QCOMPARE(volume, 0.25);

        QTRY_COMPARE_WITH_TIMEOUT(engine.playerState(), (EnginePlayerState{false, ProcessingState::Completed}), 10000);
        // The end is reported as exactly the duration, not as the last position polled shortly
        // before it.
        QCOMPARE(engine.position(), *engine.duration());

        QVERIFY(settle(engine.stop()));
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Idle}));
        QVERIFY(!engine.pipeline());
        QVERIFY(!engine.duration());
    }

    void defaultSinkWithoutASoundServerStillPlays()
    {
        // Headless, autoaudiosink finds no sound server: it warns and falls back, never fails.
        const QByteArray configured = qgetenv("WAVELORN_AUDIO_SINK");
        qunsetenv("WAVELORN_AUDIO_SINK");
        // A failing QVERIFY or QCOMPARE returns from the function at once, so a scope guard
        // restores the variable for later tests on that path too.
        const auto restore = qScopeGuard([&]() { qputenv("WAVELORN_AUDIO_SINK", configured); });
        const QString path = m_dir.filePath(QStringLiteral("short.ogg"));
        QCOMPARE(writeOggTone(path, 1), QString());
        QtScheduler scheduler;
        GstAudioEngine engine(scheduler);
        engine.setVolume(0); // silent where a sound server does run
        auto load = track(engine.setSource(QUrl::fromLocalFile(path), 15s));
        QTRY_VERIFY(load->done);
        QCOMPARE(outcomeKind(*load), QStringLiteral("ok"));
        engine.play();
        // Completed shows that the fallback really consumed the second of audio; a sink that only
        // accepted the load would never get here.
        QTRY_COMPARE_WITH_TIMEOUT(engine.playerState(), (EnginePlayerState{false, ProcessingState::Completed}), 10000);
    }

    void icyTitlesArriveInStepWithTheAudioAndChange()
    {
        const QByteArray mp3 = encodeMp3Tone(m_dir.filePath(QStringLiteral("tone.mp3")), 8);
        QVERIFY(!mp3.isEmpty());
        // 128 kbit/s and a block every 8000 bytes: one every half second; the fourth block
        // (after 2 s of audio) brings the second title. Every block repeats its title.
        const QByteArray body = icyInterleave(mp3, 8000, [](int block) {
            return block < 3 ? QStringLiteral("Alpha - One") : QStringLiteral("Beta - Two");
        });
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("GET", QStringLiteral("/radio"), Reply::streamed([body](ResponseWriter *writer) {
            writer->writeHead(200, HttpHeaders{{"Content-Type", "audio/mpeg"}, {"icy-metaint", "8000"},
                                               {"icy-name", "Test FM"}});
            sendPaced(writer, body, 18000);
        }));

        QtScheduler scheduler;
        GstAudioEngine engine(scheduler);
        QStringList titles;
        qint64 secondTitleAtMs = -1;
        connect(&engine, &AudioEngine::icyMetadataChanged, this, [&]() {
            titles.append(engine.icyTitle().value_or(QStringLiteral("<none>")));
            if (titles.size() == 2)
                secondTitleAtMs = streamTimeNs(engine.pipeline()) / GST_MSECOND;
        });
        auto load = track(engine.setSource(peer.url(QStringLiteral("/radio")), 15s));
        QTRY_VERIFY(load->done);
        QCOMPARE(outcomeKind(*load), QStringLiteral("ok"));
        QCOMPARE(peer.requests().value(0).headers.value("Icy-MetaData"), std::optional<QByteArray>("1"));
        QVERIFY(!engine.duration());

        engine.play();
        QTRY_COMPARE_WITH_TIMEOUT(titles, (QStringList{QStringLiteral("Alpha - One"), QStringLiteral("Beta - Two")}), 15000);
        QVERIFY2(secondTitleAtMs >= 1500, qPrintable(QString::number(secondTitleAtMs)));
        QTRY_VERIFY(engine.position() >= 3500ms);
        QCOMPARE(titles.size(), 2); // repeated blocks announce nothing new
        // An MP3 station needs nothing of gst-libav: its type finders and decoder would map 40 MB
        // of libraries and cost the first audio 0.2 s.
        QVERIFY(!processMapsMention("libgstlibav"));

        QVERIFY(settle(engine.stop()));
        QCOMPARE(engine.playerState(), (EnginePlayerState{false, ProcessingState::Idle}));
        QTRY_COMPARE(peer.openConnections(), 0); // the source is released
    }

    void oggTitleChangeStartsAChainNotANewSource()
    {
        // An Ogg radio mount announces each title by starting a new chain (new stream, new
        // decoder, new tags) inside the same HTTP response.
        QByteArray body;
        for (const QString &title :
             {QStringLiteral("Alpha - One"), QStringLiteral("Beta - Two"), QStringLiteral("Gamma - Three")}) {
            // The bytes gathered so far make each name unique: the first file is chain0.ogg, and
            // the next carries the size of the first.
            const QString path = m_dir.filePath(QStringLiteral("chain%1.ogg").arg(body.size()));
            QCOMPARE(writeOggNoise(path, 2.5, title), QString());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            body += file.readAll();
        }
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("GET", QStringLiteral("/ogg"), Reply::streamed([body](ResponseWriter *writer) {
            writer->writeHead(200, HttpHeaders{{"Content-Type", "application/ogg"}});
            writer->write(body);
            writer->close();
        }));
        QtScheduler scheduler;
        GstAudioEngine engine(scheduler);
        QStringList titles;
        QList<EnginePlayerState> states;
        connect(&engine, &AudioEngine::icyMetadataChanged, this, [&]() { titles.append(*engine.icyTitle()); });
        auto load = track(engine.setSource(peer.url(QStringLiteral("/ogg")), 15s));
        QTRY_VERIFY(load->done);
        QCOMPARE(outcomeKind(*load), QStringLiteral("ok"));
        // Connected only after the load, so Loading is not recorded. From here on, each reported
        // change must still be playing and Ready; a chain change treated as a new source would
        // show up as another state.
        connect(&engine, &AudioEngine::playerStateChanged, this, [&]() { states.append(engine.playerState()); });
        engine.play();

        // Each chain lasts 2.5 s, so the third title is not due until 5 s. That leaves time to see
        // exactly two titles, and 3.5 s is one second into the second chain.
        QTRY_COMPARE_WITH_TIMEOUT(titles, (QStringList{QStringLiteral("Alpha - One"), QStringLiteral("Beta - Two")}), 10000);
        QTRY_VERIFY(engine.position() >= 3500ms); // well into the second chain, on the same source
        for (const EnginePlayerState &state : std::as_const(states))
            QVERIFY(state.playing && state.processing == ProcessingState::Ready);
    }

    void liveHlsWindowIsTheDurationAndSeeksStayInside()
    {
        const QString dir = m_dir.filePath(QStringLiteral("hls"));
        QVERIFY(QDir().mkpath(dir));
        const QList<HlsSegment> segments = writeHlsSegments(dir, 70);
        QVERIFY2(segments.size() >= 60, qPrintable(QString::number(segments.size())));
        constexpr int window = 24;

        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        QElapsedTimer live;
        live.start();
        peer.route("GET", QStringLiteral("/hls/live.m3u8"), [&](const ScriptedHttpPeer::Request &) {
            // Slides by a segment a second, as a live packager's window does.
            const int first = std::min<int>(int(live.elapsed() / 1000), int(segments.size()) - window);
            return Reply::text(200, livePlaylist(segments, first, window), "application/vnd.apple.mpegurl");
        });
        for (const HlsSegment &segment : segments) {
            QFile file(dir + QLatin1Char('/') + segment.name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            peer.route("GET", QStringLiteral("/hls/") + segment.name, Reply::text(200, file.readAll(), "video/mp2t"));
        }

        QtScheduler scheduler;
        GstAudioEngine engine(scheduler);
        auto load = track(engine.setSource(peer.url(QStringLiteral("/hls/live.m3u8")), 15s));
        QTRY_VERIFY_WITH_TIMEOUT(load->done, 15000);
        QCOMPARE(outcomeKind(*load), QStringLiteral("ok"));

        engine.play();
        QTRY_COMPARE(engine.playerState(), (EnginePlayerState{true, ProcessingState::Ready}));
        // AAC decodes without gst-libav, whose decoder maps libavcodec, libavfilter and what they
        // link (30 MB while playing).
        QVERIFY(pipelineHas(engine.pipeline(), "faad"));
        QTRY_VERIFY(engine.duration().has_value());
        // The window of 24 one-second segments, give or take the live edge the demuxer keeps.
        const qint64 windowMs = engine.duration()->count();
        QVERIFY2(windowMs >= 18000 && windowMs <= 24500, qPrintable(QString::number(windowMs)));
        // Live play starts near the live edge, inside the window.
        QTRY_VERIFY(engine.position() > Duration(windowMs / 2));
        QVERIFY(engine.position() <= *engine.duration());

        QVERIFY(settle(engine.seek(3s)));
        QTRY_VERIFY(engine.position() >= 3s && engine.position() < 6s);
        QTRY_COMPARE(engine.playerState(), (EnginePlayerState{true, ProcessingState::Ready}));
        // The window slides a second per second (in steps, as the playlist is reloaded) and the
        // play point moves with it: relative to the window it stays put, where a stream-time
        // position would run seconds ahead.
        const Duration afterSeek = engine.position();
        QTest::qWait(4000);
        const qint64 drift = (engine.position() - afterSeek).count();
        QVERIFY2(drift > -2500 && drift < 1500,
                 qPrintable(QStringLiteral("%1 -> %2").arg(afterSeek.count()).arg(engine.position().count())));

        // Live stays at rate 1.0: a rate seek on a live window would end the stream.
        GstPad *sinkPad = audioSinkPad(engine.pipeline());
        QVERIFY(sinkPad);
        SegmentWatch watch(sinkPad);
        gst_object_unref(sinkPad);
        QVERIFY(settle(engine.setSpeed(2.0)));
        QTest::qWait(1000);
        for (const auto &segment : watch.segments())
            QVERIFY(segment.rate == 1.0 && segment.appliedRate == 1.0);
        QCOMPARE(engine.playerState(), (EnginePlayerState{true, ProcessingState::Ready}));

        QVERIFY(settle(engine.stop()));
        QVERIFY(!engine.duration());
    }

private:
    QTemporaryDir m_dir;
};

// Supplies a main with a QCoreApplication, whose event loop the waits rely on, and no GUI. The moc
// include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGstAudioEngine)
#include "tst_gst_audio_engine.moc"
