// The podcast screens' rules as plain functions: row texts, the lists' sections and filters,
// the address check, the OPML summary and what an episode row shows of its progress.
#include "podcast/podcast_listing.h"
#include "podcast/podcast_rows_model.h"
#include "podcast/podcast_rules.h"
#include "test_json.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace wavelorn::podcastrules;
using namespace Qt::StringLiterals;

namespace {

// "Title" with its feed at http://h/<title>.
Podcast podcastNamed(const QString &title, const QString &author = QString(), int episodes = 0)
{
    Podcast p;
    p.show_id = u"id-"_s + title;
    p.feed_url = u"http://h/"_s + title;
    p.title = title;
    p.author = author;
    p.episode_count = episodes;
    return p;
}

QList<Podcast> podcastsNamed(const QStringList &titles)
{
    // The order of the titles is kept, because the expected row lists below depend on it. These
    // shows have no author and no episodes, so their subtitles are empty.
    QList<Podcast> shows;
    for (const QString &title : titles)
        shows << podcastNamed(title);
    return shows;
}

// "H:Subscribed", "S:title", "D:title" (with an Add button), "chips", "progress", "T:text".
QStringList describeRows(const QList<PodcastListRow> &rows)
{
    QStringList out;
    for (const PodcastListRow &row : rows) {
        // There is no default case: a row of a kind not listed would add no text, and the
        // comparison would then fail with a list that is one entry short.
        switch (row.kind) {
        case PodcastListRow::Kind::Heading: out << u"H:"_s + row.text; break;
        case PodcastListRow::Kind::Show: out << u"S:"_s + row.show.title; break;
        case PodcastListRow::Kind::DiscoveredShow: out << u"D:"_s + row.show.title; break;
        case PodcastListRow::Kind::Chips: out << u"chips"_s; break;
        case PodcastListRow::Kind::Progress: out << u"progress"_s; break;
        case PodcastListRow::Kind::Text: out << u"T:"_s + row.text; break;
        }
    }
    return out;
}

// Every progress made here belongs to episode "e". A test that needs a second episode overwrites
// the id afterwards. An empty duration means that the length is unknown.
EpisodeProgress progressOf(qint64 position, std::optional<qint64> duration, bool completed = false)
{
    EpisodeProgress p;
    p.episode_id = u"e"_s;
    p.position_seconds = position;
    p.duration_seconds = duration;
    p.completed = completed;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, where there is one, to fill a table. The test then runs once per table row and fetches
// its columns by name and exact type. Apart from the row model at the end, the tests call plain
// functions, so nothing needs setting up or waiting for.
class TestPodcastRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowTexts()
    {
        // Author and episode count are joined by a bullet only when both are there. An empty
        // author or a count of 0 drops out together with the bullet, and with neither the subtitle
        // is an empty string.
        QCOMPARE(showSubtitle(podcastNamed(u"A"_s, u"Ann"_s, 12)), u"Ann • 12 episodes"_s);
        QCOMPARE(showSubtitle(podcastNamed(u"A"_s, u"Ann"_s, 0)), u"Ann"_s);
        QCOMPARE(showSubtitle(podcastNamed(u"A"_s, QString(), 3)), u"3 episodes"_s);
        QCOMPARE(showSubtitle(podcastNamed(u"A"_s)), QString());

        // One episode gains and loses its fields step by step, so each check differs from the one
        // before by a single field.
        PodcastEpisode e;
        QCOMPARE(episodeSubtitle(e), QString());
        e.duration_seconds = 1800;
        QCOMPARE(episodeSubtitle(e), u"30m"_s);
        // Half past eleven at night in UTC pins the day to UTC: converted to a zone one hour ahead
        // it would read 2027-03-05. The 1800 seconds give 1800 / 60 = 30 minutes.
        e.published_at = QDateTime(QDate(2027, 3, 4), QTime(23, 30), Qt::UTC);
        QCOMPARE(episodeSubtitle(e), u"2027-03-04 • 30m"_s);
        e.duration_seconds.reset();
        QCOMPARE(episodeSubtitle(e), u"2027-03-04"_s);
    }

    void feedAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << u"https://example.com/feed.xml"_s << true;
        QTest::newRow("http") << u"http://127.0.0.1:8787/demo/feed.xml"_s << true;
        // The scheme is matched without regard to case, since people paste addresses in capitals.
        QTest::newRow("scheme in capitals") << u"HTTPS://EXAMPLE.COM/FEED"_s << true;
        QTest::newRow("scheme in mixed case") << u"Http://example.com"_s << true;
        QTest::newRow("another scheme") << u"ftp://example.com/feed.xml"_s << false;
        QTest::newRow("feed scheme") << u"feed://example.com/feed.xml"_s << false;
        QTest::newRow("no scheme") << u"example.com/feed.xml"_s << false;
        // QUrl would read this as having the http scheme, but the rule wants both slashes after
        // the colon.
        QTest::newRow("one slash") << u"http:/example.com"_s << false;
        // An http address further along in the text does not count; the match is tied to the first
        // character.
        QTest::newRow("scheme not at the start") << u"see http://example.com"_s << false;
    }
    void feedAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isHttpFeedUrl(text), accepted);
    }

    void opmlSummary_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("text");
        // The skipped count has no place in the text: 4 added, 2 failed and 1 skipped mention just
        // the first two.
        QTest::newRow("added and failed") << QByteArray(sq("{'added':4,'failed':2,'skipped':1}"))
                                          << u"Imported 4 podcast(s), 2 failed"_s;
        QTest::newRow("none failed") << QByteArray(sq("{'added':4,'failed':0}")) << u"Imported 4 podcast(s)"_s;
        QTest::newRow("failed missing") << QByteArray(sq("{'added':1}")) << u"Imported 1 podcast(s)"_s;
        // A missing added count reads as 0 and is still written out, while a missing or zero
        // failed count drops its whole part of the sentence.
        QTest::newRow("added missing") << QByteArray(sq("{'failed':3}")) << u"Imported 0 podcast(s), 3 failed"_s;
        // A fraction is not rounded or cut to 1; it counts as no number at all, so the failed part
        // is left out.
        QTest::newRow("failed not a whole number") << QByteArray(sq("{'added':1,'failed':1.5}"))
                                                   << u"Imported 1 podcast(s)"_s;
        // Digits inside a JSON string are not converted either. '2' for failed is ignored here,
        // and '5' for added gives 0 in the next row.
        QTest::newRow("failed as text") << QByteArray(sq("{'added':1,'failed':'2'}")) << u"Imported 1 podcast(s)"_s;
        QTest::newRow("added as text") << QByteArray(sq("{'added':'5'}")) << u"Imported 0 podcast(s)"_s;
    }
    void opmlSummary()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, text);
        QCOMPARE(opmlImportSummary(QJsonDocument::fromJson(summary).object()), text);
    }

    void opmlBytesDecodeWithReplacement()
    {
        // The bytes C3 A9 are é in UTF-8, while FF and FE can't occur in UTF-8 at all. The checks
        // ask for the text on both sides to survive and for at least one replacement character
        // between, without fixing how many the decoder writes.
        const QString text = decodeOpml(QByteArray("<opml>caf\xc3\xa9 \xff\xfe end</opml>"));
        QVERIFY(text.startsWith(u"<opml>café "_s));
        QVERIFY(text.contains(QChar::ReplacementCharacter));
        QVERIFY(text.endsWith(u" end</opml>"_s));
    }

    void episodeProgressShows_data()
    {
        QTest::addColumn<bool>("hasProgress");
        QTest::addColumn<qint64>("position");
        // A plain number column can't hold an empty optional, so 0 stands in for it and the test
        // turns it back into one before calling the rules.
        QTest::addColumn<qint64>("duration"); // 0 for unknown
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("current");
        QTest::addColumn<double>("bar"); // -1 for none
        QTest::addColumn<QString>("icon");
        QTest::newRow("never started") << false << qint64(0) << qint64(0) << false << false << -1.0 << u"play-circle"_s;
        QTest::newRow("half way") << true << qint64(900) << qint64(1800) << false << false << 0.5 << u"play-circle"_s;
        // 9 / 1800 is 0.005, too little for a bar.
        QTest::newRow("half a percent") << true << qint64(9) << qint64(1800) << false << false << -1.0
                                        << u"play-circle"_s;
        // 18 / 1800 is exactly 0.01 and still gives no bar, so the limit itself is excluded: a bar
        // needs more than one percent.
        QTest::newRow("exactly one percent") << true << qint64(18) << qint64(1800) << false << false << -1.0
                                             << u"play-circle"_s;
        QTest::newRow("unknown length") << true << qint64(900) << qint64(0) << false << false << -1.0
                                        << u"play-circle"_s;
        // The position is half way, yet a completed episode shows a check instead of a bar.
        QTest::newRow("completed") << true << qint64(900) << qint64(1800) << true << false << -1.0 << u"check"_s;
        // Being the player's episode outranks being completed for the icon, but it does not bring
        // the bar back.
        QTest::newRow("playing a completed one") << true << qint64(1800) << qint64(1800) << true << true << -1.0
                                                 << u"equaliser"_s;
        QTest::newRow("playing") << true << qint64(900) << qint64(1800) << false << true << 0.5 << u"equaliser"_s;
    }
    void episodeProgressShows()
    {
        QFETCH(bool, hasProgress);
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, completed);
        QFETCH(bool, current);
        QFETCH(double, bar);
        QFETCH(QString, icon);
        // No progress at all and progress of unknown length are different inputs: the first is an
        // empty optional, the second a filled one whose duration is empty. Both must end up
        // without a bar.
        const std::optional<EpisodeProgress> progress =
            hasProgress ? std::optional(progressOf(position, duration ? std::optional(duration) : std::nullopt, completed))
                        : std::nullopt;
        // A real bar is a fraction of the length and never negative, so -1 can't be mistaken for
        // one.
        QCOMPARE(episodeProgressBar(progress).value_or(-1.0), bar);
        QCOMPARE(episodeLeadingIcon(current, progress), icon);
    }

    void laterProgressReplacesEarlier()
    {
        EpisodeProgress first = progressOf(10, 100);
        EpisodeProgress second = progressOf(70, 100, true);
        EpisodeProgress other = progressOf(5, 100);
        other.episode_id = u"f"_s;
        // Episode "e" is in the list twice, with "f" between. The map keeps one entry for each id,
        // and the later "e" (position 70, completed) overwrites the one at position 10.
        const auto map = progressByEpisode({first, other, second});
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(u"e"_s), second);
        QCOMPARE(map.value(u"f"_s), other);
    }

    void categoryChips()
    {
        // An empty optional means no category, that is the whole charts. Choosing another chip
        // switches to it, and choosing the same chip again goes back to empty.
        QCOMPARE(toggledCategory(std::nullopt, u"News"_s), std::optional<QString>(u"News"_s));
        QCOMPARE(toggledCategory(u"Tech"_s, u"News"_s), std::optional<QString>(u"News"_s));
        QCOMPARE(toggledCategory(u"News"_s, u"News"_s), std::nullopt);
    }

    void browseRows_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("subscribed");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("chartsLoading");
        QTest::addColumn<bool>("hasCategories");
        QTest::addColumn<bool>("categoryChosen");
        QTest::addColumn<QStringList>("rows");
        // The test builds its input from these same two titles, so a change here has to be made
        // there too.
        const QStringList catalogue{u"C1"_s, u"C2"_s};
        QTest::newRow("everything") << true << QStringList{u"Sub"_s} << QStringList{u"Hot"_s} << false << true << false
                                    << QStringList{u"H:Subscribed"_s, u"S:Sub"_s, u"H:Top podcasts"_s, u"chips"_s,
                                                   u"D:Hot"_s, u"H:Browse"_s, u"S:C1"_s, u"S:C2"_s};
        // Of the charts Hot, New and Sub, two are subscribed already, which leaves New. The
        // subscribed shows keep their own order, and without categories there is no chips row.
        QTest::newRow("subscribed shows leave the charts")
            << true << QStringList{u"Sub"_s, u"Hot"_s} << QStringList{u"Hot"_s, u"New"_s, u"Sub"_s} << false << false
            << false
            << QStringList{u"H:Subscribed"_s, u"S:Sub"_s, u"S:Hot"_s, u"H:Top podcasts"_s, u"D:New"_s, u"H:Browse"_s,
                           u"S:C1"_s, u"S:C2"_s};
        // A subscribed list left over while signed out is ignored twice: it gets no section, and
        // it does not filter the charts, so Sub stays among them.
        QTest::newRow("signed out shows no subscriptions")
            << false << QStringList{u"Sub"_s} << QStringList{u"Sub"_s} << false << false << false
            << QStringList{u"H:Top podcasts"_s, u"D:Sub"_s, u"H:Browse"_s, u"S:C1"_s, u"S:C2"_s};
        // With no category chosen, empty charts take their heading and the chips with them. The
        // Browse heading goes as well, since it only separates the catalogue from a section above.
        QTest::newRow("empty charts leave no section") << true << QStringList() << QStringList() << false << true
                                                       << false << QStringList{u"S:C1"_s, u"S:C2"_s};
        // Charts emptied by the filter are treated like charts that came empty. Browse keeps its
        // heading here because the Subscribed section stands above it.
        QTest::newRow("charts all subscribed")
            << true << QStringList{u"Hot"_s} << QStringList{u"Hot"_s} << false << true << false
            << QStringList{u"H:Subscribed"_s, u"S:Hot"_s, u"H:Browse"_s, u"S:C1"_s, u"S:C2"_s};
        // Once a category is chosen the section stays even when empty, as the chips in it are the
        // way back to the whole charts.
        QTest::newRow("an empty category")
            << false << QStringList() << QStringList() << false << true << true
            << QStringList{u"H:Top podcasts"_s, u"chips"_s, u"T:Nothing charting here right now"_s, u"H:Browse"_s,
                           u"S:C1"_s, u"S:C2"_s};
        QTest::newRow("charts loading") << false << QStringList() << QStringList() << true << false << false
                                        << QStringList{u"H:Top podcasts"_s, u"progress"_s, u"H:Browse"_s, u"S:C1"_s,
                                                       u"S:C2"_s};
    }
    void browseRows()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, subscribed);
        QFETCH(QStringList, charts);
        QFETCH(bool, chartsLoading);
        QFETCH(bool, hasCategories);
        QFETCH(bool, categoryChosen);
        QFETCH(QStringList, rows);
        PodcastsBrowseInput input;
        input.signedIn = signedIn;
        input.subscribed = podcastsNamed(subscribed);
        input.charts = podcastsNamed(charts);
        input.chartsLoading = chartsLoading;
        input.hasCategories = hasCategories;
        input.categoryChosen = categoryChosen;
        input.catalogue = podcastsNamed({u"C1"_s, u"C2"_s});
        QCOMPARE(describeRows(podcastsBrowseRows(input)), rows);
    }

    void chartShowsAreComparedByFeed()
    {
        // The same feed under another id (the index's copy) is still the subscribed show.
        Podcast subscribed = podcastNamed(u"Hot"_s);
        // This one has another id and title but the subscribed show's feed, so it must leave the
        // charts.
        Podcast charted = podcastNamed(u"Hot in the charts"_s);
        charted.feed_url = subscribed.feed_url;
        // This one has the same id and title but another feed, so it must stay.
        Podcast sameTitle = podcastNamed(u"Hot"_s);
        sameTitle.feed_url = u"http://elsewhere/Hot"_s;
        PodcastsBrowseInput input;
        input.signedIn = true;
        input.subscribed = {subscribed};
        input.charts = {charted, sameTitle};
        // The one D:Hot left is the show from the other feed. The catalogue is empty here, and the
        // Browse heading still follows the sections above.
        QCOMPARE(describeRows(podcastsBrowseRows(input)),
                 (QStringList{u"H:Subscribed"_s, u"S:Hot"_s, u"H:Top podcasts"_s, u"D:Hot"_s, u"H:Browse"_s}));
    }

    void searchRows_data()
    {
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("discovered");
        QTest::addColumn<bool>("discoverLoading");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("foundAny");
        // A is in both lists with the same feed, so it is listed in the catalogue part alone and
        // Discover keeps B.
        QTest::newRow("both") << QStringList{u"A"_s} << true << QStringList{u"A"_s, u"B"_s} << false
                              << QStringList{u"H:In catalog"_s, u"S:A"_s, u"H:Discover"_s, u"D:B"_s} << true;
        // While catalogue pages are still to come, the index's finds are held back, even though B
        // is already there.
        QTest::newRow("catalogue not complete") << QStringList{u"A"_s} << false << QStringList{u"B"_s} << false
                                                << QStringList{u"H:In catalog"_s, u"S:A"_s} << true;
        // The progress row stands without a Discover heading, because it isn't known yet whether
        // anything will be under it.
        QTest::newRow("discovery loading") << QStringList{u"A"_s} << true << QStringList() << true
                                           << QStringList{u"H:In catalog"_s, u"S:A"_s, u"progress"_s} << true;
        QTest::newRow("only the index") << QStringList() << true << QStringList{u"B"_s} << false
                                        << QStringList{u"H:Discover"_s, u"D:B"_s} << true;
        QTest::newRow("index finds only the catalogue's")
            << QStringList{u"A"_s} << true << QStringList{u"A"_s} << false << QStringList{u"H:In catalog"_s, u"S:A"_s}
            << true;
        QTest::newRow("nothing") << QStringList() << true << QStringList() << false << QStringList() << false;
    }
    void searchRows()
    {
        QFETCH(QStringList, catalogue);
        QFETCH(bool, complete);
        QFETCH(QStringList, discovered);
        QFETCH(bool, discoverLoading);
        QFETCH(QStringList, rows);
        QFETCH(bool, foundAny);
        // The values go in by position, in the order the struct declares its members; the two
        // flags could be swapped without a compile error.
        const PodcastsSearchInput input{podcastsNamed(catalogue), complete, podcastsNamed(discovered), discoverLoading};
        QCOMPARE(describeRows(podcastsSearchRows(input)), rows);
        QCOMPARE(podcastsSearchFoundAny(input), foundAny);
    }

    void rowsChangeOnlyWhereTheyDiffer()
    {
        PodcastRowsModel model;
        // The tester follows the model's signals and fails the test when they don't agree with its
        // rows, for instance when an insert is announced at the wrong place.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies are attached before the first fill, so that fill counts as the first insert in
        // the numbers below.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        PodcastsBrowseInput input;
        input.charts = podcastsNamed({u"Hot"_s});
        input.catalogue = podcastsNamed({u"C1"_s, u"C2"_s});
        model.setRows(podcastsBrowseRows(input));
        // Heading, Hot, Browse heading, C1 and C2 make five rows, so the next page's show goes in
        // at row 5.
        QCOMPARE(model.rowCount(), 5);

        // A further page: rows added at the end only.
        input.catalogue << podcastNamed(u"C3"_s);
        model.setRows(podcastsBrowseRows(input));
        QCOMPARE(inserts.size(), 2);
        QCOMPARE(inserts.last().at(1).toInt(), 5);
        QCOMPARE(removes.size(), 0);

        // The charts reload: their rows go and come back; the catalogue's stay.
        input.chartsLoading = true;
        model.setRows(podcastsBrowseRows(input));
        // Argument 1 of the signal is the first row removed. Row 1 is Hot, just below the heading,
        // and the progress row takes its place.
        QCOMPARE(removes.size(), 1);
        QCOMPARE(removes.last().at(1).toInt(), 1);
        QCOMPARE(model.data(model.index(1), PodcastRowsModel::KindRole).toString(), u"progress"_s);

        // A show edited in place: one changed row.
        input.chartsLoading = false;
        model.setRows(podcastsBrowseRows(input));
        // Bringing the charts back may announce changes of its own, so the count starts again
        // here.
        changes.clear();
        input.catalogue[0].author = u"New author"_s;
        model.setRows(podcastsBrowseRows(input));
        // The show keeps its id and feed, so its row is recognised and updated where it is. With
        // no episodes, its subtitle is the new author alone.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.data(changes.last().at(0).toModelIndex(), PodcastRowsModel::SubtitleRole).toString(),
                 u"New author"_s);
        // No step may fall back to a reset, which would make a view drop its items and lose its
        // place.
        QCOMPARE(resets.size(), 0);
    }
};

// The rules and the model need no window system, so a core application is enough to run them.
QTEST_GUILESS_MAIN(TestPodcastRules)
#include "tst_podcast_rules.moc"
