/*
 * Checks what a podcast service answers to plain reads over HTTP: categories, shows, episodes,
 * charts, search, feed previews and transcripts. One service, started by the fixture before the
 * first test and stopped after the last, answers the requests, except where a test starts a second
 * one to compare ids. Each test fetches JSON, passes records through the shape helpers, which
 * return an empty text or the first problem found, and compares titles or ids with the demo data.
 * The tests share that service's catalogue and only send reads, so their order does not matter.
 */
#include "tst_devservice_podcasts_fixture.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Whole seconds in UTC with a literal Z: "2024-06-01T10:00:00Z" matches, while a fraction of a
// second or an offset such as +00:00 does not. Only the shape is checked, not the ranges of month
// or hour. Because the width is fixed, comparing two such texts also compares the times, which the
// episode order test relies on.
const QRegularExpression kUtcTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));

// Gives the field names in sorted order, so that a record can be compared with a literal list in
// one step. The literal must then be sorted as well.
QStringList keysOf(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// Empty when the record has the fields and types of a Podcast.
QString podcastShapeProblem(const QJsonObject &show, const QString &origin)
{
    // Keep this list in alphabetical order, since it is compared with sorted keys. A field added
    // to the service's record must be added here at its sorted place, or the record is reported as
    // wrong.
    const QStringList expected{QStringLiteral("author"),        QStringLiteral("categories"),
                               QStringLiteral("description"),   QStringLiteral("episode_count"),
                               QStringLiteral("feed_url"),      QStringLiteral("homepage"),
                               QStringLiteral("image_url"),     QStringLiteral("last_published_at"),
                               QStringLiteral("show_id"),       QStringLiteral("title")};
    // An exact match, so a missing field and an extra one both fail. The checks below can then
    // take it that each field is there.
    if (keysOf(show) != expected)
        return QStringLiteral("keys: ") + keysOf(show).join(QLatin1Char(','));
    // Categories are one text, such as two names joined by a comma and a space, not a JSON array.
    // The category test splits it again.
    for (const char *key : {"show_id", "feed_url", "title", "author", "description", "image_url", "homepage", "categories"})
        if (!show[QLatin1String(key)].isString())
            return QStringLiteral("not a text: ") + QLatin1String(key);
    // Only these two must have content. An author, description or homepage may be an empty text.
    if (show[QStringLiteral("show_id")].toString().isEmpty() || show[QStringLiteral("title")].toString().isEmpty())
        return QStringLiteral("no id or title");
    // The homepage is left out on purpose of this check: it may point anywhere, while feed and
    // image must start with the service's own origin.
    if (!show[QStringLiteral("feed_url")].toString().startsWith(origin) || !show[QStringLiteral("image_url")].toString().startsWith(origin))
        return QStringLiteral("addresses not on this service");
    if (!show[QStringLiteral("episode_count")].isDouble())
        return QStringLiteral("episode_count is no number");
    // Null is accepted. A text must match the pattern, and a value of another type also fails,
    // because toString() turns it into an empty text.
    const QJsonValue last = show[QStringLiteral("last_published_at")];
    if (!last.isNull() && !kUtcTime.match(last.toString()).hasMatch())
        return QStringLiteral("last_published_at: ") + last.toString();
    // The empty text means no problem was found. Callers test isEmpty() and print the text
    // otherwise.
    return {};
}

// Follows the same contract as podcastShapeProblem: empty when the record is right, else the first
// problem. It is stricter about dates, since a null published_at becomes an empty text and fails
// the pattern.
QString episodeShapeProblem(const QJsonObject &episode, const QString &origin)
{
    const QStringList expected{QStringLiteral("audio_url"),  QStringLiteral("description"),  QStringLiteral("duration_seconds"),
                               QStringLiteral("episode_id"), QStringLiteral("image_url"),    QStringLiteral("published_at"),
                               QStringLiteral("show_id"),    QStringLiteral("title"),        QStringLiteral("transcripts")};
    if (keysOf(episode) != expected)
        return QStringLiteral("keys: ") + keysOf(episode).join(QLatin1Char(','));
    if (!episode[QStringLiteral("audio_url")].toString().startsWith(origin))
        return QStringLiteral("audio not on this service: ") + episode[QStringLiteral("audio_url")].toString();
    // A null duration fails here, though a preview gives null when a feed's duration can't be
    // read. The check therefore suits the demo feeds, whose episodes all have a readable one.
    if (!episode[QStringLiteral("duration_seconds")].isDouble())
        return QStringLiteral("duration_seconds is no number");
    if (!kUtcTime.match(episode[QStringLiteral("published_at")].toString()).hasMatch())
        return QStringLiteral("published_at: ") + episode[QStringLiteral("published_at")].toString();
    // An episode with an empty list passes. In each entry the type must have content, while the
    // language must be a text but may be empty.
    for (const QJsonValue &t : episode[QStringLiteral("transcripts")].toArray())
        if (!t[QStringLiteral("url")].toString().startsWith(origin) || t[QStringLiteral("type")].toString().isEmpty()
            || !t[QStringLiteral("language")].isString())
            return QStringLiteral("a transcript: ") + QString::fromUtf8(compactJson(t.toObject()));
    return {};
}

// Keeps the order of the reply, so comparing the result with a literal list checks the ranking as
// well as which shows were found.
QStringList titlesOf(const QJsonArray &shows)
{
    QStringList titles;
    for (const QJsonValue &show : shows)
        titles << show[QStringLiteral("title")].toString();
    return titles;
}

// Encodes the value but not the name. A "%" becomes "%25" and a space "%20", and a whole address
// passed as a value keeps its own "?" and "&" from being read as part of the outer query.
QString encodedQuery(const QString &name, const QString &value)
{
    return name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// The podcast catalogue and directory as anyone sees them: the demo shows, charts, discovery,
// episodes, and feeds and transcripts fetched for a caller.
class TestDevServicePodcastCatalogue : public QObject
{
    Q_OBJECT

    PodcastsFixture m_fx;

    // The address of the root without its final slash, which is the prefix the shape helpers
    // expect. It is worked out at each call because the port is known only once the service has
    // started.
    QString origin() { return m_fx.service().url(QStringLiteral("/")).toString().chopped(1); }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this before the first test and skips all of them when it fails, so no test
        // has to check that the service is up.
        QVERIFY(m_fx.start());
    }

    void cleanupTestCase()
    {
        // A result other than 0 fails the run even when every test before it passed.
        QCOMPARE(m_fx.stop(), 0);
    }

    void categoriesAreNumberedNames()
    {
        const HttpResponse r = m_fx.service().get(QStringLiteral("/api/podcasts/categories"));
        QCOMPARE(r.status, 200);
        QSet<int> ids;
        QStringList names;
        for (const QJsonValue &category : jsonArray(r)) {
            // The parentheses around the list keep the commas inside its braces from splitting the
            // macro's arguments.
            QCOMPARE(keysOf(category.toObject()), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
            QVERIFY(category[QStringLiteral("id")].isDouble());
            ids.insert(category[QStringLiteral("id")].toInt());
            names << category[QStringLiteral("name")].toString();
        }
        // The set drops repeated ids and the list keeps every name, so ids 1, 2, 2 would give 2
        // against 3 and fail.
        QCOMPARE(ids.size(), names.size());
        // Every category a demo show names is one of them.
        for (const QJsonValue &show : m_fx.shows())
            for (const QString &name : show[QStringLiteral("categories")].toString().split(QStringLiteral(", ")))
                QVERIFY2(names.contains(name), qPrintable(name));
    }

    void theCatalogueHoldsTheDemoShowsByTitle()
    {
        const QJsonArray shows = m_fx.shows();
        // Lower bounds here and for the episodes below, so demo shows can be added without
        // changing this test.
        QVERIFY(shows.size() >= 5);
        int episodes = 0;
        for (const QJsonValue &show : shows) {
            const QString problem = podcastShapeProblem(show.toObject(), origin());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            episodes += show[QStringLiteral("episode_count")].toInt();
        }
        QVERIFY(episodes >= 60);
        // The expected order is made by sorting a copy without regard to case. Two titles that
        // differ only in case would have no fixed order here, so demo titles must differ in more
        // than that.
        QStringList titles = titlesOf(shows);
        QStringList sorted = titles;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
        QCOMPARE(titles, sorted);
        // Directory shows are hosted, not listed, until someone adds them.
        QVERIFY(m_fx.show(QStringLiteral("deep-water-stories")).isEmpty());
        // The counterpart to the line above: it shows that the lookup does find a listed show, so
        // an empty result there means the show is absent.
        QVERIFY(!m_fx.show(QStringLiteral("signal-path")).isEmpty());
    }

    void showsComeInPages_data()
    {
        QTest::addColumn<int>("limit");
        // With a limit of 1 every page that holds a show is full, so the walk ends on an empty
        // page. The 4 gives a short last page as long as the number of shows is not a multiple of
        // four.
        QTest::newRow("one at a time") << 1;
        QTest::newRow("pages of four, the last one short") << 4;
        QTest::newRow("all in one page") << 1000;
    }

    void showsComeInPages()
    {
        QFETCH(int, limit);
        const QJsonArray all = m_fx.shows();
        QJsonArray walked;
        // The loop has no end condition of its own and stops at the first page that is not full.
        // Five shows with a limit of 4 come as pages of 4 and 1; with a limit of 1 they take five
        // full pages and an empty sixth.
        for (int offset = 0;; offset += limit) {
            const QJsonArray page = jsonArray(
                m_fx.service().get(QStringLiteral("/api/podcasts/shows?limit=%1&offset=%2").arg(limit).arg(offset)));
            for (const QJsonValue &show : page)
                walked.append(show);
            if (page.size() < limit)
                break;
            // Stops a walk that would otherwise never end if the service ignored the offset and
            // kept sending full pages.
            QVERIFY(offset < 1000);
        }
        // Comparing the whole arrays catches a show that is skipped, repeated or moved between
        // pages.
        QCOMPARE(walked, all);
    }

    void showsAreFilteredByTitleOrAuthor_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("a title word") << "orbit" << QStringList{QStringLiteral("Slow Orbit")};
        QTest::newRow("an author, in capitals") << "OKAFOR" << QStringList{QStringLiteral("Signal Path")};
        QTest::newRow("spaces around it") << "  quiet hours " << QStringList{QStringLiteral("Quiet Hours")};
        // The word is in the description of Slow Orbit, as the discovery test shows by finding it
        // there. This filter must not look at descriptions.
        QTest::newRow("a word of the description only") << "probes" << QStringList{};
        QTest::newRow("a directory show") << "deep water" << QStringList{};
        // As an SQL LIKE pattern a bare "%" would match every title, so an empty result shows that
        // it is taken literally.
        QTest::newRow("SQL wildcards are text") << "%" << QStringList{};
    }

    void showsAreFilteredByTitleOrAuthor()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        const HttpResponse r = m_fx.service().get(QStringLiteral("/api/podcasts/shows?") + encodedQuery(QStringLiteral("q"), query));
        QCOMPARE(r.status, 200);
        QCOMPARE(titlesOf(jsonArray(r)), titles);
    }

    void episodesAreNewestFirstAndPaged()
    {
        const QJsonObject show = m_fx.show(QStringLiteral("signal-path"));
        const QString showId = show[QStringLiteral("show_id")].toString();
        const QJsonArray episodes = m_fx.episodes(showId);
        // Ties the count stored with the show to the list itself; the next line does the same for
        // the newest date.
        QCOMPARE(episodes.size(), show[QStringLiteral("episode_count")].toInt());
        QCOMPARE(episodes.first()[QStringLiteral("published_at")], show[QStringLiteral("last_published_at")]);
        QSet<QString> ids;
        QString previous;
        for (const QJsonValue &episode : episodes) {
            const QString problem = episodeShapeProblem(episode.toObject(), origin());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(episode[QStringLiteral("show_id")].toString(), showId);
            ids.insert(episode[QStringLiteral("episode_id")].toString());
            const QString published = episode[QStringLiteral("published_at")].toString();
            // The comparison is strict, so two episodes published in the same second would fail.
            // The first episode has nothing to be compared with and passes through the empty
            // check.
            QVERIFY2(previous.isEmpty() || published < previous, qPrintable(published));
            previous = published;
        }
        QCOMPARE(ids.size(), episodes.size());
        const QString base = QStringLiteral("/api/podcasts/shows/%1/episodes").arg(showId);
        const QJsonArray second = jsonArray(m_fx.service().get(base + QStringLiteral("?limit=5&offset=5")));
        // QJsonArray can't be sliced, so the expected page goes through a variant list. Skipping
        // five and taking five gives the indexes 5 to 9.
        QCOMPARE(second, QJsonArray::fromVariantList(episodes.toVariantList().mid(5, 5)));
        // Starting two before the end leaves two episodes, although the limit allows five. With 12
        // episodes the offset is 10.
        const QJsonArray tail = jsonArray(m_fx.service().get(base + QStringLiteral("?limit=5&offset=%1").arg(episodes.size() - 2)));
        QCOMPARE(tail.size(), 2);
    }

    void unknownShowsAreNotFound_data()
    {
        // The ids are percent-encoded already and go into the path as they are. "%2F" is a slash
        // that stays inside one path segment, and the SQL row decodes to x' OR '1'='1.
        QTest::addColumn<QString>("encodedId");
        QTest::newRow("a word") << "nope";
        QTest::newRow("a slash inside the id") << "..%2F..%2Fetc%2Fpasswd";
        QTest::newRow("quotes and SQL") << "x'%20OR%20'1'%3D'1";
        QTest::newRow("a wildcard") << "%25";
        QTest::newRow("accents") << "%C3%A9t%C3%A9";
    }

    void unknownShowsAreNotFound()
    {
        QFETCH(QString, encodedId);
        for (const QString &path : {QStringLiteral("/api/podcasts/shows/%1/episodes"), QStringLiteral("/api/podcasts/shows/%1/progress")}) {
            // Put the id in with a single arg() call. A second call would take the "%2" of an id's
            // "%2F" for a place marker and replace it.
            const HttpResponse r = m_fx.call("GET", path.arg(encodedId), std::nullopt, m_fx.ada());
            QCOMPARE(r.status, 404);
            QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        }
        QCOMPARE(m_fx.call("GET", QStringLiteral("/api/podcasts/episodes/%1/position").arg(encodedId), std::nullopt, m_fx.ada()).status,
                 404);
    }

    void chartsRankBothListings_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        // Deep Water Stories is not in the catalogue, yet it ranks second here, so the charts mix
        // the directory's shows with the listed ones.
        QTest::newRow("the top three") << "limit=3"
                                       << QStringList{QStringLiteral("Signal Path"), QStringLiteral("Deep Water Stories"),
                                                      QStringLiteral("Slow Orbit")};
        QTest::newRow("one category, either case") << "cat=technology"
                                                   << QStringList{QStringLiteral("Signal Path"), QStringLiteral("Open Source Hour")};
        QTest::newRow("a category of the directory only") << "cat=Fiction" << QStringList{QStringLiteral("Deep Water Stories")};
        // A known category without shows gives an empty list with status 200, not an error. These
        // queries are written already encoded, unlike those of the discovery test.
        QTest::newRow("a category of no show") << "cat=True%20Crime" << QStringList{};
        QTest::newRow("a part of a category's name") << "cat=Tech" << QStringList{};
    }

    void chartsRankBothListings()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        const HttpResponse r = m_fx.service().get(QStringLiteral("/api/podcasts/trending?") + query);
        QCOMPARE(r.status, 200);
        QCOMPARE(titlesOf(jsonArray(r)), titles);
        // Shows known only from the directory must have the same fields as listed ones, with feed
        // and image on this service.
        for (const QJsonValue &show : jsonArray(r))
            QVERIFY(podcastShapeProblem(show.toObject(), origin()).isEmpty());
    }

    void discoveryFindsBothListings_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles"); // in chart order
        QTest::newRow("a word of a directory show's title") << "garden" << QStringList{QStringLiteral("Garden Variety")};
        // Discovery looks into descriptions too, which the catalogue's own filter does not, and it
        // ignores case.
        QTest::newRow("a word of a description") << "PROBES" << QStringList{QStringLiteral("Slow Orbit")};
        QTest::newRow("an author") << "commons collective" << QStringList{QStringLiteral("Open Source Hour")};
        // Signal Path is in the catalogue and Open Source Hour only in the directory, so one
        // answer has to join both in chart order.
        QTest::newRow("in both listings")
            << "people" << QStringList{QStringLiteral("Signal Path"), QStringLiteral("Open Source Hour")};
        QTest::newRow("nothing") << "zeppelin" << QStringList{};
    }

    void discoveryFindsBothListings()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        const HttpResponse r = m_fx.service().get(QStringLiteral("/api/podcasts/discover?") + encodedQuery(QStringLiteral("q"), query));
        QCOMPARE(r.status, 200);
        QCOMPARE(titlesOf(jsonArray(r)), titles);
    }

    void badPagingIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a negative offset") << "/api/podcasts/shows?offset=-1";
        QTest::newRow("a limit that is no number") << "/api/podcasts/shows?limit=ten";
        QTest::newRow("a limit of nothing in the charts") << "/api/podcasts/trending?limit=0";
        // 300 characters are over the limit. The row does not pin down where the limit lies.
        QTest::newRow("a query too long") << QStringLiteral("/api/podcasts/discover?q=") + QString(300, QLatin1Char('a'));
    }

    void badPagingIsRefused()
    {
        QFETCH(QString, path);
        const HttpResponse r = m_fx.service().get(path);
        QCOMPARE(r.status, 400);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    // Ids come from the feeds, not from the run: another service on another port and its own
    // data gives every show and episode the same id.
    void idsAreTheSameOnEveryRun()
    {
        // Started without the fixture, so this test must also stop it at the end.
        DevService other({QStringLiteral("--no-icecast")});
        QVERIFY(other.start());
        // The records themselves can't be compared, since their addresses contain the port. Only
        // the ids must agree.
        QVERIFY(other.port() != m_fx.service().port());
        const QJsonArray here = m_fx.shows();
        const QJsonArray there = jsonArray(other.get(QStringLiteral("/api/podcasts/shows?limit=1000")));
        QCOMPARE(there.size(), here.size());
        // Pairs the shows by position, which works because both services list them by title. For
        // each show only the first episode, the newest, is compared.
        for (qsizetype i = 0; i < here.size(); ++i) {
            const QString id = here[i][QStringLiteral("show_id")].toString();
            QCOMPARE(there[i][QStringLiteral("show_id")].toString(), id);
            const QJsonArray episodes = jsonArray(other.get(QStringLiteral("/api/podcasts/shows/%1/episodes?limit=1000").arg(id)));
            QCOMPARE(episodes.first()[QStringLiteral("episode_id")], m_fx.episodes(id).first()[QStringLiteral("episode_id")]);
        }
        QCOMPARE(other.stop(), 0);
    }

    void aPreviewReadsAFeedWithoutStoringIt()
    {
        const QString feed = m_fx.feedUrl(QStringLiteral("open-source-hour"));
        const HttpResponse r = m_fx.service().get(QStringLiteral("/api/podcasts/preview?") + encodedQuery(QStringLiteral("feed_url"), feed));
        QCOMPARE(r.status, 200);
        const QJsonObject show = jsonObject(r)[QStringLiteral("show")].toObject();
        const QJsonArray episodes = jsonObject(r)[QStringLiteral("episodes")].toArray();
        QVERIFY(podcastShapeProblem(show, origin()).isEmpty());
        QCOMPARE(show[QStringLiteral("title")].toString(), QStringLiteral("Open Source Hour"));
        QCOMPARE(show[QStringLiteral("feed_url")].toString(), feed);
        // The count must agree with the episodes in the same answer, as the previewed show has no
        // stored record to take it from.
        QCOMPARE(show[QStringLiteral("episode_count")].toInt(), episodes.size());
        for (const QJsonValue &episode : episodes)
            QVERIFY(episodeShapeProblem(episode.toObject(), origin()).isEmpty());
        // The id the charts show it under, and it stays out of the catalogue.
        const QJsonArray charts = jsonArray(m_fx.service().get(QStringLiteral("/api/podcasts/trending?cat=Technology")));
        // Open Source Hour is the last of the Technology chart, as the chart test expects. A demo
        // show ranked below it in that category would break this line.
        QCOMPARE(charts.last()[QStringLiteral("show_id")], show[QStringLiteral("show_id")]);
        QVERIFY(m_fx.show(QStringLiteral("open-source-hour")).isEmpty());
        // The id is genuine, but a preview must leave nothing behind, so asking for its episodes
        // is still a 404.
        QCOMPARE(m_fx.service().get(QStringLiteral("/api/podcasts/shows/%1/episodes").arg(show[QStringLiteral("show_id")].toString())).status,
                 404);
        QCOMPARE(m_fx.service().get(QStringLiteral("/api/podcasts/preview")).status, 400);
    }

    void transcriptsAreFetchedForCallers()
    {
        QJsonObject withTranscripts;
        // Keeps the last episode that has transcripts. If there were none, the loop below would
        // not run and the comparison of types at the end would fail.
        for (const QJsonValue &episode : m_fx.episodes(m_fx.show(QStringLiteral("signal-path"))[QStringLiteral("show_id")].toString()))
            if (!episode[QStringLiteral("transcripts")].toArray().isEmpty())
                withTranscripts = episode.toObject();
        const QJsonArray transcripts = withTranscripts[QStringLiteral("transcripts")].toArray();
        QStringList types;
        for (const QJsonValue &transcript : transcripts) {
            const QString url = transcript[QStringLiteral("url")].toString();
            types << transcript[QStringLiteral("type")].toString();
            // The same file is fetched twice, straight from its own path and through the
            // transcript call, and the bytes must be equal.
            const HttpResponse direct = m_fx.service().get(m_fx.pathOf(url));
            const HttpResponse fetched = m_fx.service().get(QStringLiteral("/api/podcasts/transcript?") + encodedQuery(QStringLiteral("url"), url));
            QCOMPARE(fetched.status, 200);
            QCOMPARE(fetched.body, direct.body);
            // Only the start is compared, so the header may add a parameter such as a charset
            // after the type.
            QVERIFY(fetched.headers.value("Content-Type")->startsWith(transcript[QStringLiteral("type")].toString().toLatin1()));
        }
        types.sort();
        // The episode must offer exactly one transcript of each type. Sorting makes the order in
        // the feed irrelevant.
        QCOMPARE(types, (QStringList{QStringLiteral("application/x-subrip"), QStringLiteral("text/vtt")}));
        // The address names another port of this machine. A 400 means the request itself is
        // refused, before the outcome of any fetch could matter.
        const HttpResponse elsewhere = m_fx.service().get(QStringLiteral("/api/podcasts/transcript?url=http%3A%2F%2F127.0.0.1%3A9%2Fa.vtt"));
        QCOMPARE(elsewhere.status, 400);
        QCOMPARE(m_fx.service().get(QStringLiteral("/api/podcasts/transcript")).status, 400);
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevServicePodcastCatalogue)
#include "tst_devservice_podcasts_catalogue.moc"
