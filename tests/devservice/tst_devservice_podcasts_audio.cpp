/*
 * Runs Qt tests against a live dev service and judges its demo podcasts from the outside, over
 * HTTP. Each test asks the shared fixture for a show or episode, fetches the URL found there and
 * checks the answer's headers and bytes. Two helpers measure content independently of the
 * catalogue: one parses the feed XML, the other decodes audio through GStreamer and counts
 * samples. The fixture's service starts once and is shared by the tests, so audio made in one test
 * stays made for the next, and the make-once test relies on nobody having fetched its file before.
 */
#include "tst_devservice_podcasts_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gst/gst.h>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Tags are matched by namespace URI, not by prefix, so a feed may bind these namespaces to
// whatever prefix it likes.
const QString kItunesNs = QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd");
const QString kPodcastNs = QStringLiteral("https://podcastindex.org/namespace/1.0");

// What a feed says of itself, read as a player's parser would.
struct FeedFacts
{
    // Everything starts out false, zero or empty, so a tag that is missing from the feed fails the
    // check instead of passing unnoticed.
    bool podcastGuid = false;
    bool itunesAuthor = false;
    bool itunesImage = false;
    int itunesCategories = 0;
    QList<int> durations; // of the items, newest first
    QStringList enclosureTypes;
    QSet<QString> transcriptTypes;
};

// Turns "01:00:00" into 3600 and "00:01:00" into 60. Text without exactly three parts gives -1, so
// a plain "60" or "1:00" cannot match a catalogue duration.
int hms(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
}

// Walks the document once, front to back, and keeps the items' values in document order, which the
// comparison with the catalogue relies on. Show-level tags count only outside an item, because
// items may carry tags of the same name, such as their own image or author.
FeedFacts readFeed(const QByteArray &xml)
{
    FeedFacts facts;
    QXmlStreamReader reader(xml);
    bool inItem = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // The end tag has to be looked at before the filter below, which drops everything but
        // start tags. Otherwise inItem would stay true after the first item and show-level tags
        // that follow the items would be missed.
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("item"))
            inItem = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString ns = reader.namespaceUri().toString();
        const QString name = reader.name().toString();
        if (ns.isEmpty() && name == QLatin1String("item"))
            inItem = true;
        else if (ns.isEmpty() && name == QLatin1String("enclosure"))
            facts.enclosureTypes << reader.attributes().value(QLatin1String("type")).toString();
        else if (ns == kItunesNs && name == QLatin1String("duration"))
            facts.durations << hms(reader.readElementText());
        else if (ns == kPodcastNs && name == QLatin1String("transcript"))
            facts.transcriptTypes.insert(reader.attributes().value(QLatin1String("type")).toString());
        else if (!inItem && ns == kPodcastNs && name == QLatin1String("guid"))
            facts.podcastGuid = !reader.readElementText().isEmpty();
        else if (!inItem && ns == kItunesNs && name == QLatin1String("author"))
            facts.itunesAuthor = !reader.readElementText().isEmpty();
        else if (!inItem && ns == kItunesNs && name == QLatin1String("image"))
            facts.itunesImage = reader.attributes().value(QLatin1String("href")).endsWith(QLatin1String(".png"));
        else if (!inItem && ns == kItunesNs && name == QLatin1String("category"))
            ++facts.itunesCategories;
    }
    // Malformed or cut-off XML may still have yielded some items. Dropping the durations makes the
    // feed differ from a catalogue list that has entries, so a broken feed does not pass on its
    // readable part.
    if (reader.hasError())
        facts.durations.clear();
    return facts;
}

// Seconds of audio GStreamer decodes from the file: samples counted at a known rate.
double decodedSeconds(const QString &path)
{
    // The decoded samples go to a file beside the input, without any header, so its size alone
    // tells how much audio there was.
    const QString raw = path + QStringLiteral(".raw");
    const QString description = QStringLiteral("filesrc location=\"%1\" ! decodebin ! audioconvert ! audioresample ! "
                                               "audio/x-raw,format=S16LE,channels=1,rate=8000 ! filesink location=\"%2\"")
                                    .arg(path, raw);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    // gst_parse_launch can set an error and still return a pipeline, so the error is released
    // either way and only the pointer decides whether to go on.
    g_clear_error(&error);
    if (!pipeline)
        return -1;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Blocks until the stream ends, an error is posted or 60 seconds pass. A timeout gives a null
    // message, which counts as failure just like an error.
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline must be in the NULL state before its last reference goes. This also closes the
    // sink's file, so the size read below is final.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    // One mono sample takes 2 bytes and there are 8000 a second: 960000 bytes make 60 seconds.
    // Failure gives -1, which is further than the caller's tolerance from any announced length.
    return ended ? double(QFileInfo(raw).size()) / (2 * 8000) : -1;
}

} // namespace

// The demo feeds as a player meets them: their tags, covers, audio (ranges, real durations, made
// once) and transcripts.
class TestDevServicePodcastAudio : public QObject
{
    Q_OBJECT

    PodcastsFixture m_fx;
    // Holds the downloaded enclosures and their decoded samples, and is removed together with the
    // test object.
    QTemporaryDir m_dir;

    HttpResponse fetch(const QString &url, const HttpHeaders &headers = {})
    {
        return m_fx.service().get(m_fx.pathOf(url), headers);
    }

    // Counts the log lines that report this file as made. The space at the end closes the name, so
    // a longer name that merely begins with it, such as "1.mp3.part" for "1.mp3", is not counted.
    int madeCount(const QString &file)
    {
        return int(m_fx.service().log().count(QStringLiteral("podcast audio made: ") + file + QLatin1Char(' ')));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // GStreamer has to be initialised before decodedSeconds builds its first pipeline. If a
        // check here fails, Qt Test does not run the test functions.
        gst_init(nullptr, nullptr);
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fx.start());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
    }

    void demoFeedsCarryWhatPlayersRead()
    {
        int items = 0;
        QSet<QString> enclosureTypes;
        QSet<QString> transcriptTypes;
        QList<int> durations;
        for (const QJsonValue &show : m_fx.shows()) {
            const HttpResponse r = fetch(show[QStringLiteral("feed_url")].toString());
            QCOMPARE(r.status, 200);
            QVERIFY(r.headers.value("Content-Type")->startsWith("application/rss+xml"));
            const FeedFacts facts = readFeed(r.body);
            QVERIFY(facts.podcastGuid && facts.itunesAuthor && facts.itunesImage && facts.itunesCategories > 0);
            // The feed announces what the catalogue holds, item by item.
            QList<int> listed;
            for (const QJsonValue &episode : m_fx.episodes(show[QStringLiteral("show_id")].toString()))
                listed << episode[QStringLiteral("duration_seconds")].toInt();
            // Compares values and order at once: an item that is missing, extra, swapped or has an
            // unreadable duration (-1) fails here.
            QCOMPARE(facts.durations, listed);
            QCOMPARE(facts.enclosureTypes.size(), facts.durations.size());
            items += int(facts.durations.size());
            durations += facts.durations;
            enclosureTypes += QSet<QString>(facts.enclosureTypes.begin(), facts.enclosureTypes.end());
            transcriptTypes += facts.transcriptTypes;
        }
        // Also guards the min_element and max_element calls below, which must not be dereferenced
        // on an empty list: a failed QVERIFY leaves the function.
        QVERIFY(items >= 60);
        QCOMPARE(enclosureTypes, (QSet<QString>{QStringLiteral("audio/mpeg"), QStringLiteral("audio/mp4")}));
        QVERIFY(transcriptTypes.contains(QStringLiteral("text/vtt")));
        QVERIFY(transcriptTypes.contains(QStringLiteral("application/x-subrip")));
        QVERIFY(transcriptTypes.contains(QStringLiteral("application/json")));
        QCOMPARE(*std::min_element(durations.begin(), durations.end()), 60);
        QCOMPARE(*std::max_element(durations.begin(), durations.end()), 3600);
        // Every feed of the OPML list is a demo feed this service serves.
        const HttpResponse list = m_fx.service().get(QStringLiteral("/demo/podcasts/all.opml"));
        QCOMPARE(list.status, 200);
        QVERIFY(list.body.count("xmlUrl=") > m_fx.shows().size());
    }

    void coversArePngImages()
    {
        const HttpResponse r = fetch(m_fx.show(QStringLiteral("quiet-hours"))[QStringLiteral("image_url")].toString());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.headers.value("Content-Type"), std::optional<QByteArray>("image/png"));
        QVERIFY(r.body.startsWith("\x89PNG\r\n\x1a\n"));
        // A PNG begins with 8 signature bytes, then the first chunk's 4-byte length, so the
        // chunk's name sits at 12, the width at 16 and the height at 20, both big-endian.
        QCOMPARE(r.body.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(qFromBigEndian<quint32>(r.body.constData() + 16), 512u); // width
        QCOMPARE(qFromBigEndian<quint32>(r.body.constData() + 20), 512u); // height
        // The closing chunk's name and checksum are the last 8 bytes of a complete PNG, so a
        // truncated cover fails here.
        QVERIFY(r.body.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)));
    }

    void audioIsServedInRanges_data()
    {
        QTest::addColumn<QByteArray>("range"); // "N": the file's size
        QTest::addColumn<int>("status");
        // A negative value counts back from the end of the file. Rows that expect 416 use neither
        // this column nor the next.
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("count"); // -1: to the end
        QTest::newRow("the first bytes") << QByteArray("bytes=0-99") << 206 << 0LL << 100LL;
        QTest::newRow("from the middle on") << QByteArray("bytes=1000-") << 206 << 1000LL << -1LL;
        QTest::newRow("the last bytes") << QByteArray("bytes=-50") << 206 << -50LL << 50LL;
        QTest::newRow("an end past the file") << QByteArray("bytes=500-999999999") << 206 << 500LL << -1LL;
        QTest::newRow("starting at the end") << QByteArray("bytes=N-") << 416 << 0LL << 0LL;
        QTest::newRow("an empty suffix") << QByteArray("bytes=-0") << 416 << 0LL << 0LL;
        QTest::newRow("several ranges: the whole file") << QByteArray("bytes=0-1,5-9") << 200 << 0LL << -1LL;
    }

    void audioIsServedInRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, count);
        const QString url = m_fx.shortestEpisode(QStringLiteral("signal-path"), QStringLiteral("mp3"))[QStringLiteral("audio_url")].toString();
        const HttpResponse whole = fetch(url);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.headers.value("Accept-Ranges"), std::optional<QByteArray>("bytes"));
        QCOMPARE(whole.headers.value("Content-Length"), std::optional<QByteArray>(QByteArray::number(whole.body.size())));
        const qint64 size = whole.body.size();
        // The file's size is known only now, so the "N" placeholder is filled in here; rows
        // without it pass through unchanged.
        const HttpResponse r = fetch(url, {{"Range", range.replace("N", QByteArray::number(size))}});
        QCOMPARE(r.status, status);
        if (status == 416) {
            QCOMPARE(r.headers.value("Content-Range"), std::optional<QByteArray>("bytes */" + QByteArray::number(size)));
            return;
        }
        // With a file of 480000 bytes, "bytes=-50" has first -50 and count 50: start 479950,
        // length 50, and Content-Range "bytes 479950-479999/480000". "bytes=1000-" has count -1,
        // so the length is 479000. The last position in the header is inclusive, hence the minus
        // one below.
        const qint64 start = first < 0 ? size + first : first;
        const qint64 length = count < 0 ? size - start : count;
        QCOMPARE(r.body, whole.body.mid(start, length));
        QCOMPARE(r.headers.value("Content-Length"), std::optional<QByteArray>(QByteArray::number(length)));
        if (status == 206)
            QCOMPARE(r.headers.value("Content-Range"),
                     std::optional<QByteArray>("bytes " + QByteArray::number(start) + '-' + QByteArray::number(start + length - 1)
                                               + '/' + QByteArray::number(size)));
    }

    void enclosuresDecodeToTheirAnnouncedLength_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("MP3") << "signal-path" << "mp3" << QByteArray("audio/mpeg");
        QTest::newRow("M4A") << "kitchen-table-history" << "m4a" << QByteArray("audio/mp4");
    }

    void enclosuresDecodeToTheirAnnouncedLength()
    {
        QFETCH(QString, slug);
        QFETCH(QString, extension);
        QFETCH(QByteArray, type);
        const QJsonObject episode = m_fx.shortestEpisode(slug, extension);
        const HttpResponse r = fetch(episode[QStringLiteral("audio_url")].toString());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.headers.value("Content-Type"), std::optional<QByteArray>(type));
        const QString path = m_dir.filePath(slug + QLatin1Char('.') + extension);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(r.body);
        // Closing writes out what QFile still buffers; the decoder opens the file by its path and
        // would otherwise see it cut short.
        file.close();
        const double announced = episode[QStringLiteral("duration_seconds")].toDouble();
        const double decoded = decodedSeconds(path);
        // Compressed audio comes in whole frames with some padding, so the decoded length need not
        // match to the sample.
        QVERIFY2(std::abs(decoded - announced) < 0.5, qPrintable(QStringLiteral("%1 s of %2").arg(decoded).arg(announced)));
    }

    // Requests that arrive while a file is being made wait for that one making, and the file
    // stays made across restarts.
    void audioIsMadeOnceAndKept()
    {
        const QJsonObject episode = m_fx.shortestEpisode(QStringLiteral("quiet-hours"), QStringLiteral("mp3"));
        const QString url = episode[QStringLiteral("audio_url")].toString();
        const QString file = QStringLiteral("quiet-hours/") + url.section(QLatin1Char('/'), -1);
        // Holds only while no earlier test fetches this episode's audio. The others take theirs
        // from signal-path and kitchen-table-history, and a new test that touches this file must
        // not run before this one.
        QCOMPARE(madeCount(file), 0);
        std::vector<QCoro::Task<HttpResponse>> pending;
        for (int i = 0; i < 3; ++i) {
            HttpRequest request;
            request.url = QUrl(url);
            request.timeLimit = std::chrono::seconds(120);
            // Each request is under way before any answer is awaited, so the three overlap. The
            // blocking fetch() would send them one after another and never meet a file in the
            // making.
            pending.push_back(m_fx.service().client().send(request));
        }
        QList<HttpResponse> answers;
        for (auto &task : pending)
            answers.append(blockOn(std::move(task)));
        for (const HttpResponse &answer : answers) {
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.body, answers.first().body);
        }
        QCOMPARE(madeCount(file), 1);

        QCOMPARE(m_fx.service().stop(), 0);
        QVERIFY(m_fx.service().start());
        // The URL is looked up again after the restart, so this does not depend on the earlier one
        // still being valid.
        QCOMPARE(fetch(m_fx.shortestEpisode(QStringLiteral("quiet-hours"), QStringLiteral("mp3"))[QStringLiteral("audio_url")].toString()).body,
                 answers.first().body);
        // Still 1 means that the log has kept the line from before the restart and that the fetch
        // above has not added a second.
        QCOMPARE(madeCount(file), 1);
    }

    void transcriptsFollowTheSpeech_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("format");
        QTest::newRow("WebVTT") << "signal-path" << "text/vtt";
        QTest::newRow("SubRip") << "signal-path" << "application/x-subrip";
        QTest::newRow("JSON") << "slow-orbit" << "application/json";
    }

    void transcriptsFollowTheSpeech()
    {
        QFETCH(QString, slug);
        QFETCH(QString, format);
        const QJsonObject episode = m_fx.shortestEpisode(slug, QStringLiteral("mp3"));
        QString url;
        for (const QJsonValue &transcript : episode[QStringLiteral("transcripts")].toArray())
            if (transcript[QStringLiteral("type")].toString() == format)
                url = transcript[QStringLiteral("url")].toString();
        QVERIFY(!url.isEmpty());
        const HttpResponse r = fetch(url);
        QCOMPARE(r.status, 200);
        QVERIFY(r.headers.value("Content-Type")->startsWith(format.toLatin1()));
        QList<double> times;
        if (format == QLatin1String("application/json")) {
            for (const QJsonValue &segment : jsonObject(r)[QStringLiteral("segments")].toArray()) {
                QVERIFY(!segment[QStringLiteral("body")].toString().isEmpty());
                QVERIFY(!segment[QStringLiteral("speaker")].toString().isEmpty());
                times << segment[QStringLiteral("startTime")].toDouble() << segment[QStringLiteral("endTime")].toDouble();
            }
        } else {
            if (format == QLatin1String("text/vtt"))
                QVERIFY(r.body.startsWith("WEBVTT\n"));
            // WebVTT puts a dot before the milliseconds and SubRip a comma, so one pattern reads
            // both. Cues written without hours do not match and would be missing from the count
            // below.
            static const QRegularExpression cue(QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)[.,](\\d{3}) --> (\\d\\d):(\\d\\d):(\\d\\d)[.,](\\d{3})"));
            for (auto it = cue.globalMatch(QString::fromUtf8(r.body)); it.hasNext();) {
                const auto m = it.next();
                // Groups 1 to 4 hold the cue's start and 5 to 8 its end: "00:01:02.500" becomes
                // 62.5.
                for (int base : {1, 5})
                    times << m.captured(base).toInt() * 3600 + m.captured(base + 1).toInt() * 60 + m.captured(base + 2).toInt()
                            + m.captured(base + 3).toInt() / 1000.0;
            }
        }
        // Each cue or segment adds two times, so this asks for at least five of them, and makes
        // sure that last() below has something to return.
        QVERIFY(times.size() >= 10);
        // Starts and ends alternate in the list, so sorted means that no cue ends before it starts
        // or begins before the previous one has ended. Touching cues are fine. It also makes the
        // last time the greatest.
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        QVERIFY(times.last() <= episode[QStringLiteral("duration_seconds")].toDouble());
    }

    void unknownDemoFilesAreNotFound_data()
    {
        QTest::addColumn<QString>("path");
        // Several rows depend on the demo catalogue: signal-path must have no episode 99, no M4A
        // for episode 1 and no WebVTT transcript for episode 2. Changing that show's episodes can
        // turn a row into a file that exists.
        QTest::newRow("no such show") << "/demo/podcasts/nope/feed.xml";
        QTest::newRow("no such episode") << "/demo/podcasts/signal-path/99.mp3";
        QTest::newRow("episode zero") << "/demo/podcasts/signal-path/0.mp3";
        QTest::newRow("the other format") << "/demo/podcasts/signal-path/1.m4a";
        QTest::newRow("a transcript the episode has not") << "/demo/podcasts/signal-path/2.vtt";
        QTest::newRow("a half-made file") << "/demo/podcasts/signal-path/1.mp3.part";
        QTest::newRow("no number") << "/demo/podcasts/signal-path/x.mp3";
        // The slashes are percent-encoded, so the client sends the dots as part of one path
        // segment instead of resolving them away beforehand.
        QTest::newRow("a path out") << "/demo/podcasts/signal-path/..%2F..%2Fdevservice.sqlite3";
    }

    void unknownDemoFilesAreNotFound()
    {
        QFETCH(QString, path);
        QCOMPARE(m_fx.service().get(path).status, 404);
    }
};

// Provides a main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDevServicePodcastAudio)
#include "tst_devservice_podcasts_audio.moc"
