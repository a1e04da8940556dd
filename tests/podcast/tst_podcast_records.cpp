// The podcast records as the service sends them: lenient decoding (a field of the wrong type is
// as good as absent), the duration label, progress fractions and what the records write back.
#include "podcast/podcast.h"
#include "test_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// Text that is not a JSON object gives an empty object without complaint, so a typing error in a
// row looks like a record whose fields are all absent.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The keys come out sorted, so the expected texts below must list theirs alphabetically.
QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// An episode summed up as "id|title|duration|published|transcript urls".
QString episodeSummary(const PodcastEpisode &e)
{
    QStringList urls;
    for (const TranscriptRef &ref : e.transcripts)
        urls << ref.url + u'(' + ref.type + u')';
    // A dash marks a duration or date that is unset, while a missing id or title is simply empty:
    // a record with nothing readable sums up as "||-|-|".
    return QStringList{e.episode_id, e.title, e.duration_seconds ? QString::number(*e.duration_seconds) : u"-"_s,
                       e.published_at ? e.published_at->toString(Qt::ISODateWithMs) : u"-"_s, urls.join(u',')}
        .join(u'|');
}

} // namespace

// Works on decoded JSON alone, with no service or event loop: each row is turned into a record,
// and the record's fields, labels or written form are compared.
class TestPodcastRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void episodesDecodeLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("summary");
        QTest::newRow("complete") << QByteArray(sq("{'episode_id':'e1','title':'One','duration_seconds':1800,"
            "'published_at':'2027-01-05T10:00:00Z','transcripts':[{'url':'http://h/t.vtt','type':'text/vtt'}]}"))
                                  << u"e1|One|1800|2027-01-05T10:00:00.000Z|http://h/t.vtt(text/vtt)"_s;
        // Nothing is converted between types: the text '60' is no duration and the number 5 is no
        // id.
        QTest::newRow("wrong types read as absent")
            << QByteArray(sq("{'episode_id':5,'title':['x'],'duration_seconds':'60','published_at':7,'transcripts':'t'}"))
            << u"||-|-|"_s;
        QTest::newRow("nulls read as absent")
            << QByteArray(sq("{'episode_id':null,'title':null,'duration_seconds':null,'published_at':null}"))
            << u"||-|-|"_s;
        // Cut and not rounded: 1799.9 gives 1799.
        QTest::newRow("fractional duration truncated") << QByteArray(sq("{'duration_seconds':1799.9}")) << u"||1799|-|"_s;
        // Five of the six entries are dropped: the number, the null, the empty url, the missing
        // url and the url that is a number. The last one has a usable url and stays.
        QTest::newRow("transcripts without objects or urls")
            << QByteArray(sq("{'transcripts':[1,null,{'url':''},{'type':'text/vtt'},{'url':7},"
                                              "{'url':'http://h/t.srt','type':'application/x-subrip'}]}"))
            << u"||-|-|http://h/t.srt(application/x-subrip)"_s;
        QTest::newRow("time without offset is UTC") << QByteArray(sq("{'published_at':'2027-01-05T10:00:00'}"))
                                                    << u"||-|2027-01-05T10:00:00.000Z|"_s;
        // Ten o'clock at +02:00 is eight o'clock UTC, and the six decimals are cut to
        // milliseconds: .123456 becomes .123.
        QTest::newRow("microseconds and an offset")
            << QByteArray(sq("{'published_at':'2027-01-05T10:00:00.123456+02:00'}"))
            << u"||-|2027-01-05T08:00:00.123Z|"_s;
        // A date that cannot be parsed leaves published_at unset and does not fail the record.
        QTest::newRow("unreadable time") << QByteArray(sq("{'published_at':'last Tuesday'}")) << u"||-|-|"_s;
    }
    void episodesDecodeLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, summary);
        QCOMPARE(episodeSummary(PodcastEpisode::fromJson(objectOf(json))), summary);
    }

    void showsDecodeLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("episodeCount");
        QTest::addColumn<QString>("author");
        // The text '12' is not read as a number, so the count falls back to 0 while the author
        // beside it is still taken.
        QTest::newRow("count as text") << QByteArray(sq("{'episode_count':'12','author':'A'}")) << 0 << u"A"_s;
        QTest::newRow("fractional count") << QByteArray(sq("{'episode_count':12.7}")) << 12 << QString();
        // A count below zero is raised to 0, so users of the record need not expect a negative
        // one.
        QTest::newRow("negative count") << QByteArray(sq("{'episode_count':-3}")) << 0 << QString();
        QTest::newRow("author of another type") << QByteArray(sq("{'episode_count':4,'author':{'n':1}}")) << 4 << QString();
    }
    void showsDecodeLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, episodeCount);
        QFETCH(QString, author);
        const Podcast show = Podcast::fromJson(objectOf(json));
        QCOMPARE(show.episode_count, episodeCount);
        QCOMPARE(show.author, author);
    }

    void listsSkipWhatIsNoObject()
    {
        // The 3, the 'x' and the null are passed over without leaving gaps, so the episode 'b'
        // ends up at index 1.
        const QJsonArray list = QJsonDocument::fromJson(sq("[{'episode_id':'a'},3,'x',null,{'episode_id':'b'}]")).array();
        const QList<PodcastEpisode> episodes = podcastEpisodesFromJson(list);
        QCOMPARE(episodes.size(), 2);
        QCOMPARE(episodes.at(1).episode_id, u"b"_s);
        // This helper answers an empty list for a value that is no list; it does not throw.
        QVERIFY(podcastEpisodesFromJson(QJsonValue(u"not a list"_s)).isEmpty());

        const PodcastPreview preview =
            PodcastPreview::fromJson(objectOf(sq("{'show':{'title':'S'},'episodes':[{'title':'E'},false]}")));
        QCOMPARE(preview.show.title, u"S"_s);
        QCOMPARE(preview.episodes.size(), 1);
        // Both parts have the wrong type here, and the preview still decodes, with no episodes.
        QVERIFY(PodcastPreview::fromJson(objectOf(sq("{'show':'S','episodes':{}}"))).episodes.isEmpty());
    }

    void durationLabel_data()
    {
        QTest::addColumn<QJsonValue>("duration");
        QTest::addColumn<QString>("label"); // "" for none
        // 3725 seconds are one hour, two minutes and five seconds; the seconds are dropped and the
        // minutes padded to two digits after an hour.
        QTest::newRow("an hour and two minutes") << QJsonValue(3725) << u"1h 02m"_s;
        QTest::newRow("ten minutes") << QJsonValue(600) << u"10m"_s;
        // A known length under a minute still gets a label, unlike zero below, which counts as no
        // length.
        QTest::newRow("under a minute") << QJsonValue(59) << u"0m"_s;
        QTest::newRow("half an hour") << QJsonValue(1800) << u"30m"_s;
        QTest::newRow("half an hour and a fraction") << QJsonValue(1800.9) << u"30m"_s;
        QTest::newRow("ten hours") << QJsonValue(36000) << u"10h 00m"_s;
        QTest::newRow("zero") << QJsonValue(0) << QString();
        QTest::newRow("negative") << QJsonValue(-60) << QString();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QString();
    }
    void durationLabel()
    {
        QFETCH(QJsonValue, duration);
        QFETCH(QString, label);
        QJsonObject json;
        // Undefined stands for a missing key, so that row decodes an empty object and not one
        // holding a null.
        if (!duration.isUndefined())
            json.insert(u"duration_seconds"_s, duration);
        const PodcastEpisode episode = PodcastEpisode::fromJson(json);
        QCOMPARE(episode.durationLabel().value_or(QString()), label);
        // Checked separately because value_or() above makes a missing label and an empty one look
        // the same.
        QCOMPARE(episode.durationLabel().has_value(), !label.isEmpty());
    }

    void progressFraction_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Real fractions lie between 0 and 1, so -1 cannot be mistaken for one.
        QTest::addColumn<double>("fraction"); // -1 for none
        QTest::newRow("a quarter") << QByteArray(sq("{'position_seconds':900,'duration_seconds':3600}")) << 0.25;
        // 4000 of 3600 seconds would be about 1.11; the result is held at 1, just as a negative
        // position is held at 0.
        QTest::newRow("past the end") << QByteArray(sq("{'position_seconds':4000,'duration_seconds':3600}")) << 1.0;
        QTest::newRow("before the start") << QByteArray(sq("{'position_seconds':-5,'duration_seconds':3600}")) << 0.0;
        // Without a positive length there is nothing to divide by, so there is no fraction at all,
        // which differs from a fraction of 0.
        QTest::newRow("zero duration") << QByteArray(sq("{'position_seconds':10,'duration_seconds':0}")) << -1.0;
        QTest::newRow("unknown duration") << QByteArray(sq("{'position_seconds':10,'duration_seconds':null}")) << -1.0;
    }
    void progressFraction()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, fraction);
        const std::optional<double> got = EpisodeProgress::fromJson(objectOf(json)).fraction();
        QCOMPARE(got.value_or(-1.0), fraction);
    }

    // A 1 or the text 'true' must not count: taking them for true would mark episodes as finished
    // that the service never reported so.
    void progressCompletedOnlyFromABoolean()
    {
        QVERIFY(EpisodeProgress::fromJson(objectOf(sq("{'completed':true}"))).completed);
        QVERIFY(!EpisodeProgress::fromJson(objectOf(sq("{'completed':1}"))).completed);
        QVERIFY(!EpisodeProgress::fromJson(objectOf(sq("{'completed':'true'}"))).completed);
    }

    void recordsWriteTheirFields()
    {
        Podcast show = Podcast::fromJson(objectOf(sq("{'show_id':'s1','feed_url':'http://h/f.xml','title':'T',"
            "'author':'A','description':'D','image_url':'http://h/a.png','homepage':'http://h','categories':'News, Tech',"
            "'episode_count':3,'last_published_at':'2027-01-05T10:00:00Z'}")));
        QCOMPARE(compactJson(show.toJson()),
                 QString::fromUtf8(sq("{'author':'A','categories':'News, Tech','description':'D','episode_count':3,"
                                      "'feed_url':'http://h/f.xml','homepage':'http://h','image_url':'http://h/a.png',"
                                      "'last_published_at':'2027-01-05T10:00:00.000Z','show_id':'s1','title':'T'}")));
        // Reading back what was written must give an equal record, so a field added to one
        // direction and not to the other is caught if this JSON sets it.
        QCOMPARE(Podcast::fromJson(show.toJson()), show);
        show.last_published_at.reset();
        // isNull() is false for a key that is missing, so this also checks that the key is
        // written, with a null value.
        QVERIFY(show.toJson().value(u"last_published_at"_s).isNull());

        PodcastEpisode episode = PodcastEpisode::fromJson(objectOf(sq("{'episode_id':'e1','show_id':'s1','title':'E',"
            "'audio_url':'http://h/1.mp3','duration_seconds':61.5,'published_at':'2027-01-05T10:00:00Z',"
            "'transcripts':[{'url':'http://h/1.vtt','type':'text/vtt','language':'en'},{'url':'http://h/1.srt'}]}")));
        // The written form shows the decoding too: 61.5 has become 61, and the description and
        // image address, absent from the input, are written as empty strings. The second
        // transcript had no type or language, and neither key is made up for it.
        QCOMPARE(compactJson(episode.toJson()),
                 QString::fromUtf8(sq("{'audio_url':'http://h/1.mp3','description':'','duration_seconds':61,"
                                      "'episode_id':'e1','image_url':'','published_at':'2027-01-05T10:00:00.000Z',"
                                      "'show_id':'s1','title':'E','transcripts':[{'language':'en','type':'text/vtt',"
                                      "'url':'http://h/1.vtt'},{'url':'http://h/1.srt'}]}")));
        QCOMPARE(PodcastEpisode::fromJson(episode.toJson()), episode);

        // No transcripts: no key at all; unknown length and date: null.
        episode.transcripts.clear();
        episode.duration_seconds.reset();
        episode.published_at.reset();
        const QJsonObject bare = episode.toJson();
        QVERIFY(!bare.contains(u"transcripts"_s));
        QVERIFY(bare.value(u"duration_seconds"_s).isNull());
        QVERIFY(bare.value(u"published_at"_s).isNull());
        // The missing transcripts key and the nulls must read back as the same empty list and
        // unset values, so leaving them out loses nothing.
        QCOMPARE(PodcastEpisode::fromJson(bare), episode);
    }
};

// A core application is enough, as the records need no windows.
QTEST_GUILESS_MAIN(TestPodcastRecords)
#include "tst_podcast_records.moc"
