/*
 * Checks over HTTP what the service keeps for each listener: subscriptions, feeds added to the
 * catalogue, and playback positions. The test methods share one running service and its data, and
 * Qt Test runs them in the order of declaration, so what one leaves behind is there for the next.
 * Some depend on this: adding a feed expects both listeners to start without subscriptions, and
 * the account deletion has to stay at the end. initTestCase() looks up the show and episode ids
 * that the others use, and small helpers turn each route into one call.
 */
#include "tst_devservice_podcasts_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Keeps the order of the array, so comparing the result with a list also checks the order the
// service answered in.
QStringList showIdsOf(const QJsonArray &shows)
{
    QStringList ids;
    for (const QJsonValue &show : shows)
        ids << show[QStringLiteral("show_id")].toString();
    return ids;
}

// The save time is passed on as text, so a test can choose its offset and precision. There is no
// duration here; a test that needs one adds it to the returned object.
QJsonObject positionBody(int seconds, bool completed, const QString &savedAt)
{
    return QJsonObject{{QStringLiteral("position_seconds"), seconds},
                       {QStringLiteral("completed"), completed},
                       {QStringLiteral("client_updated_at"), savedAt}};
}

// Builds a document with the given outlines directly under the body, joined without separators. A
// list of 500 strings with one outline each therefore gives exactly 500 outlines.
QString opmlOf(const QStringList &outlines)
{
    return QStringLiteral("<?xml version=\"1.0\"?><opml version=\"2.0\"><head><title>mine</title></head><body>")
        + outlines.join(QString()) + QStringLiteral("</body></opml>");
}

// The address goes into the attribute without XML escaping, so it must not contain an ampersand, a
// quote or an angle bracket.
QString outline(const QString &url)
{
    return QStringLiteral("<outline type=\"rss\" text=\"a feed\" xmlUrl=\"%1\"/>").arg(url);
}

} // namespace

// A listener's podcasts: subscriptions, feeds added by address or OPML, positions and progress.
class TestDevServicePodcastLibrary : public QObject
{
    Q_OBJECT

    PodcastsFixture m_fx;
    QString m_signalPath; // show ids of two catalogue shows
    QString m_slowOrbit;
    QString m_episode; // an episode of Signal Path

    HttpResponse subscribe(const QString &showId, const QByteArray &token)
    {
        return m_fx.call("POST", QStringLiteral("/api/podcasts/subscriptions"), QJsonObject{{QStringLiteral("show_id"), showId}}, token);
    }

    // An answer other than 200 becomes a one-entry list such as "status 401". A failed request
    // thus cannot pass for an empty subscription list, and the failed comparison prints the
    // status.
    QStringList subscriptions(const QByteArray &token)
    {
        const HttpResponse r = m_fx.call("GET", QStringLiteral("/api/podcasts/subscriptions"), std::nullopt, token);
        return r.status == 200 ? showIdsOf(jsonArray(r)) : QStringList{QStringLiteral("status %1").arg(r.status)};
    }

    HttpResponse savePosition(const QString &episodeId, const QJsonObject &body, const QByteArray &token)
    {
        return m_fx.call("PUT", QStringLiteral("/api/podcasts/episodes/%1/position").arg(episodeId), body, token);
    }

    // The HTTP status is dropped here, so callers judge the answer by its fields alone.
    QJsonObject position(const QString &episodeId, const QByteArray &token)
    {
        return jsonObject(m_fx.call("GET", QStringLiteral("/api/podcasts/episodes/%1/position").arg(episodeId), std::nullopt, token));
    }

    HttpResponse importOpml(const QString &opml, const QByteArray &token)
    {
        return m_fx.call("POST", QStringLiteral("/api/podcasts/import-opml"), QJsonObject{{QStringLiteral("opml"), opml}}, token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fx.start());
        m_signalPath = m_fx.show(QStringLiteral("signal-path"))[QStringLiteral("show_id")].toString();
        m_slowOrbit = m_fx.show(QStringLiteral("slow-orbit"))[QStringLiteral("show_id")].toString();
        // This episode belongs to Signal Path, while the test of late saves takes its episodes
        // from Slow Orbit, so the positions of the two never mix.
        m_episode = m_fx.episodes(m_signalPath).last()[QStringLiteral("episode_id")].toString();
        // show() returns an empty object for a show it cannot find, which leaves the id empty.
        // Failing here makes Qt Test skip the test methods instead of running them with empty ids.
        QVERIFY(!m_signalPath.isEmpty() && !m_slowOrbit.isEmpty() && !m_episode.isEmpty());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
    }

    // The paths use a made-up id, and the POST and PUT rows send an empty object. The answer
    // expected is still 401, so the sign-in has to be checked before the id or the body is judged.
    void listenerRoutesNeedASignIn_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("subscriptions") << QByteArray("GET") << "/api/podcasts/subscriptions";
        QTest::newRow("subscribe") << QByteArray("POST") << "/api/podcasts/subscriptions";
        QTest::newRow("unsubscribe") << QByteArray("DELETE") << "/api/podcasts/subscriptions/x";
        QTest::newRow("add a feed") << QByteArray("POST") << "/api/podcasts/feeds";
        QTest::newRow("import OPML") << QByteArray("POST") << "/api/podcasts/import-opml";
        QTest::newRow("progress") << QByteArray("GET") << "/api/podcasts/shows/x/progress";
        QTest::newRow("a position") << QByteArray("GET") << "/api/podcasts/episodes/x/position";
        QTest::newRow("save a position") << QByteArray("PUT") << "/api/podcasts/episodes/x/position";
        QTest::newRow("now playing") << QByteArray("GET") << "/api/podcasts/now-playing";
        QTest::newRow("set now playing") << QByteArray("PUT") << "/api/podcasts/now-playing";
    }

    void listenerRoutesNeedASignIn()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const std::optional<QJsonObject> body = method == "GET" || method == "DELETE" ? std::nullopt : std::optional(QJsonObject{});
        // With the empty token call() sends no bearer header at all; the second value sends one
        // with a token the service did not issue. Both have to end in the same refusal.
        for (const QByteArray &token : {QByteArray(), QByteArray("not-a-token")}) {
            const HttpResponse r = m_fx.call(method, path, body, token);
            QCOMPARE(r.status, 401);
            // A missing header falls back to an empty array, which does not start with "Bearer",
            // so the check fails cleanly instead of reading an empty optional.
            QVERIFY(r.headers.value("WWW-Authenticate").value_or(QByteArray()).startsWith("Bearer"));
            QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        }
    }

    void subscriptionsArePerListener()
    {
        QCOMPARE(subscribe(m_slowOrbit, m_fx.ada()).status, 204);
        QCOMPARE(subscribe(m_signalPath, m_fx.ada()).status, 204);
        QCOMPARE(subscribe(m_slowOrbit, m_fx.ada()).status, 204); // again: no change
        // The order expected is that of first subscribing, not the alphabetical one. Subscribing
        // to Slow Orbit again neither adds a second entry nor moves it behind Signal Path.
        QCOMPARE(subscriptions(m_fx.ada()), (QStringList{m_slowOrbit, m_signalPath}));
        QCOMPARE(subscriptions(m_fx.bo()), QStringList{});
        const HttpResponse list = m_fx.call("GET", QStringLiteral("/api/podcasts/subscriptions"), std::nullopt, m_fx.ada());
        // The list carries whole show objects, equal field for field to those of the catalogue,
        // not just ids.
        QCOMPARE(jsonArray(list).first().toObject(), m_fx.show(QStringLiteral("slow-orbit")));

        // Bo's unsubscribing leaves Ada's subscription.
        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/podcasts/subscriptions/") + m_slowOrbit, std::nullopt, m_fx.bo()).status, 204);
        // Bo never followed this show, yet his request was answered with 204: unsubscribing from a
        // known show succeeds either way, and only an unknown show gives 404.
        QCOMPARE(subscriptions(m_fx.ada()).size(), 2);
        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/podcasts/subscriptions/") + m_slowOrbit, std::nullopt, m_fx.ada()).status, 204);
        QCOMPARE(subscriptions(m_fx.ada()), QStringList{m_signalPath});
        // Leaves Ada with no subscriptions, which anAddedFeedJoinsTheCatalogue() relies on when it
        // expects an empty list for her.
        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/podcasts/subscriptions/") + m_signalPath, std::nullopt, m_fx.ada()).status, 204);
    }

    void badSubscriptionsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // The body is a column of raw bytes rather than a JSON object, because one row sends text
        // that is not JSON.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("an unknown show") << QByteArray("POST") << "/api/podcasts/subscriptions" << QByteArray(R"({"show_id":"nope"})") << 404;
        QTest::newRow("no show id") << QByteArray("POST") << "/api/podcasts/subscriptions" << QByteArray("{}") << 400;
        QTest::newRow("a number for an id") << QByteArray("POST") << "/api/podcasts/subscriptions" << QByteArray(R"({"show_id":7})") << 400;
        QTest::newRow("not JSON") << QByteArray("POST") << "/api/podcasts/subscriptions" << QByteArray("show_id=1") << 400;
        // The encoded slash keeps nope/1 in one path segment, so the request still reaches the
        // unsubscribe route and fails on the show, not on the path.
        QTest::newRow("unsubscribe an unknown show") << QByteArray("DELETE") << "/api/podcasts/subscriptions/nope%2F1" << QByteArray() << 404;
    }

    void badSubscriptionsAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Goes to the service directly, as call() takes only JSON objects. An empty body column
        // means that no body is sent.
        const HttpResponse r = m_fx.service().send(method, path, body.isEmpty() ? std::nullopt : std::optional(body), bearer(m_fx.ada()));
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
    }

    // Adding a directory feed brings it into the catalogue, once, and subscribes whoever added it.
    void anAddedFeedJoinsTheCatalogue()
    {
        const QString feed = m_fx.feedUrl(QStringLiteral("deep-water-stories"));
        // Read before the feed is added, so the comparison below shows that the chart entry and
        // the show added from its feed are the same object, id included.
        const QJsonObject charted = jsonArray(m_fx.service().get(QStringLiteral("/api/podcasts/trending?cat=Fiction"))).first().toObject();
        const HttpResponse added = m_fx.call("POST", QStringLiteral("/api/podcasts/feeds"),
                                             QJsonObject{{QStringLiteral("feed_url"), feed}, {QStringLiteral("source"), QStringLiteral("index")}},
                                             m_fx.bo());
        QCOMPARE(added.status, 200);
        const QJsonObject show = jsonObject(added);
        QCOMPARE(show, charted);
        QCOMPARE(m_fx.show(QStringLiteral("deep-water-stories")), show);
        // The count in the show object has to match the episodes actually listed; the fixture asks
        // for up to 1000 of them, so a longer show would fail here.
        QCOMPARE(m_fx.episodes(show[QStringLiteral("show_id")].toString()).size(), show[QStringLiteral("episode_count")].toInt());
        // An exact comparison: it holds only while no earlier test leaves bo with a subscription.
        QCOMPARE(subscriptions(m_fx.bo()), QStringList{show[QStringLiteral("show_id")].toString()});
        QCOMPARE(subscriptions(m_fx.ada()), QStringList{});

        // Again, by Ada: the same show, refreshed, not a second one; charts list it once.
        const int shows = m_fx.shows().size();
        // The source is left out this time, so the field is optional. The answer must equal the
        // first one in full, which means that the refresh changes no field a client sees.
        const HttpResponse again = m_fx.call("POST", QStringLiteral("/api/podcasts/feeds"), QJsonObject{{QStringLiteral("feed_url"), feed}}, m_fx.ada());
        QCOMPARE(jsonObject(again), show);
        QCOMPARE(m_fx.shows().size(), shows);
        QCOMPARE(jsonArray(m_fx.service().get(QStringLiteral("/api/podcasts/trending?cat=Fiction"))).size(), 1);
        // Adding the feed subscribed Ada as well. Removing that subscription puts her back to an
        // empty list, while bo keeps his for the tests that follow.
        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/podcasts/subscriptions/") + show[QStringLiteral("show_id")].toString(),
                           std::nullopt, m_fx.ada()).status,
                 204);
    }

    void badFeedRequestsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("body");
        // The statuses tell three cases apart: 400 when the request itself is refused, 502 when
        // nothing usable comes back from the address, and 422 when something was fetched but is
        // not a feed.
        QTest::addColumn<int>("status");
        QTest::newRow("no address") << QJsonObject{} << 400;
        QTest::newRow("an unknown source")
            << QJsonObject{{QStringLiteral("feed_url"), QStringLiteral("http://127.0.0.1:1/feed.xml")}, {QStringLiteral("source"), QStringLiteral("web")}}
            << 400;
        QTest::newRow("a file address") << QJsonObject{{QStringLiteral("feed_url"), QStringLiteral("file:///etc/passwd")}} << 400;
        QTest::newRow("no feed there") << QJsonObject{{QStringLiteral("feed_url"), QStringLiteral("OWN/demo/podcasts/none/feed.xml")}} << 502;
        QTest::newRow("not a feed") << QJsonObject{{QStringLiteral("feed_url"), QStringLiteral("OWN/api/podcasts/categories")}} << 422;
    }

    void badFeedRequestsAreRefused()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const QString own = m_fx.service().url(QStringLiteral("/")).toString().chopped(1);
        // Rows name this service as OWN, since its address is known only once it runs. Rows
        // without OWN keep their address, and a row without any address gets an empty string.
        body[QStringLiteral("feed_url")] = body[QStringLiteral("feed_url")].toString().replace(QStringLiteral("OWN"), own);
        const int shows = m_fx.shows().size();
        const HttpResponse r = m_fx.call("POST", QStringLiteral("/api/podcasts/feeds"), body, m_fx.ada());
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // A refused feed must not leave a partly added show behind in the catalogue.
        QCOMPARE(m_fx.shows().size(), shows);
    }

    // Every outline with a feed is added as POST feeds would; a failure is counted, not fatal.
    void anOpmlImportSummarisesEachOutline()
    {
        // Makes bo a follower of Signal Path before the import, so that its outline below counts
        // as skipped and not as added.
        QCOMPARE(subscribe(m_signalPath, m_fx.bo()).status, 204);
        const QString own = m_fx.service().url(QStringLiteral("/")).toString().chopped(1);
        const QString opml = opmlOf({
            outline(m_fx.feedUrl(QStringLiteral("garden-variety"))),
            QStringLiteral("<outline text=\"a folder\">") + outline(m_fx.feedUrl(QStringLiteral("quiet-hours")))
                + outline(m_fx.feedUrl(QStringLiteral("garden-variety"))) + QStringLiteral("</outline>"),
            outline(m_fx.feedUrl(QStringLiteral("signal-path"))),           // followed already
            outline(QStringLiteral("http://127.0.0.1:9/feed.xml")),       // an address that is not fetched
            outline(own + QStringLiteral("/demo/podcasts/gone/feed.xml")), // nothing there
        });
        const HttpResponse r = importOpml(opml, m_fx.bo());
        QCOMPARE(r.status, 200);
        const QJsonObject summary = jsonObject(r);
        // Six outlines carry a feed address. Garden Variety and Quiet Hours are added; the second
        // Garden Variety and the followed Signal Path are skipped; the port 9 address and the
        // missing feed fail. The folder itself is not counted, so 2 + 2 + 2 covers all six.
        QCOMPARE(summary[QStringLiteral("added")].toInt(), 2);
        QCOMPARE(summary[QStringLiteral("failed")].toInt(), 2);
        QCOMPARE(summary[QStringLiteral("skipped")].toInt(), 2);
        QStringList titles;
        for (const QJsonValue &show : summary[QStringLiteral("shows")].toArray())
            titles << show[QStringLiteral("title")].toString();
        // Only the shows added are listed, not the skipped ones. Quiet Hours sits inside the
        // folder, so its presence shows that nested outlines are read too.
        QCOMPARE(titles, (QStringList{QStringLiteral("Garden Variety"), QStringLiteral("Quiet Hours")}));
        // Uses contains() because bo already follows shows from earlier tests and from the start
        // of this one.
        QVERIFY(subscriptions(m_fx.bo()).contains(showIdsOf(summary[QStringLiteral("shows")].toArray()).first()));
        QVERIFY(!m_fx.show(QStringLiteral("garden-variety")).isEmpty());
    }

    void unreadableOpmlIsRefused_data()
    {
        QTest::addColumn<QString>("opml");
        QTest::newRow("not XML") << "feeds: a, b";
        QTest::newRow("not OPML") << "<rss version=\"2.0\"><channel/></rss>";
        // The document is well-formed and its entity is tiny, so the refusal cannot come from its
        // size.
        QTest::newRow("a DTD with an entity")
            << "<?xml version=\"1.0\"?><!DOCTYPE opml [<!ENTITY a \"aaaaaaaaaa\">]><opml><body><outline text=\"&a;\"/></body></opml>";
        // 501 is one more than the limit; theOutlineCapIsInclusive() sends the 500 that are still
        // accepted.
        QTest::newRow("more outlines than taken") << opmlOf(QStringList(501, QStringLiteral("<outline text=\"x\"/>")));
    }

    void unreadableOpmlIsRefused()
    {
        QFETCH(QString, opml);
        // Bo has subscriptions from earlier tests, so the list is compared with its state before
        // the request and not with an empty one.
        const QStringList before = subscriptions(m_fx.bo());
        const HttpResponse r = importOpml(opml, m_fx.bo());
        // The request body is valid JSON in every row; only the text inside it is unusable, hence
        // 422 and not 400.
        QCOMPARE(r.status, 422);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        QCOMPARE(subscriptions(m_fx.bo()), before);
    }

    void theOutlineCapIsInclusive()
    {
        // These outlines have no feed address, so nothing is fetched and nothing is added. They
        // still count towards the limit, as the row with 501 of them is refused.
        const HttpResponse r = importOpml(opmlOf(QStringList(500, QStringLiteral("<outline text=\"x\"/>"))), m_fx.bo());
        QCOMPARE(r.status, 200);
        QCOMPARE(jsonObject(r)[QStringLiteral("added")].toInt(), 0);
    }

    void positionsArePerListener()
    {
        const QJsonObject none = position(m_episode, m_fx.bo());
        // An episode never played gives 200-style defaults, not an error. The comparison is exact,
        // so neither a duration nor any time may appear in the answer.
        QCOMPARE(none, (QJsonObject{{QStringLiteral("episode_id"), m_episode},
                                    {QStringLiteral("position_seconds"), 0},
                                    {QStringLiteral("completed"), false}}));
        // Saved at 10:00 with an offset of two hours, so the service has to give the time back as
        // 08:00 UTC, with the 250 milliseconds kept.
        QJsonObject body = positionBody(42, false, QStringLiteral("2024-06-01T10:00:00.250+02:00"));
        body[QStringLiteral("duration_seconds")] = 60;
        QCOMPARE(savePosition(m_episode, body, m_fx.ada()).status, 204);
        const QJsonObject stored = position(m_episode, m_fx.ada());
        QCOMPARE(stored[QStringLiteral("position_seconds")].toInt(), 42);
        QCOMPARE(stored[QStringLiteral("duration_seconds")].toInt(), 60);
        QCOMPARE(stored[QStringLiteral("completed")].toBool(), false);
        QCOMPARE(stored[QStringLiteral("client_updated_at")].toString(), QStringLiteral("2024-06-01T08:00:00.250Z"));
        QVERIFY(stored[QStringLiteral("updated_at")].toString().endsWith(QLatin1Char('Z')));
        // Ada's save must leave bo's answer exactly as it was before.
        QCOMPARE(position(m_episode, m_fx.bo()), none);

        const HttpResponse progress = m_fx.call("GET", QStringLiteral("/api/podcasts/shows/%1/progress").arg(m_signalPath), std::nullopt, m_fx.ada());
        QCOMPARE(progress.status, 200);
        // Progress entries carry no times, unlike a single position, and an episode without a
        // saved position is not listed.
        QCOMPARE(jsonArray(progress), (QJsonArray{QJsonObject{{QStringLiteral("episode_id"), m_episode},
                                                              {QStringLiteral("position_seconds"), 42},
                                                              {QStringLiteral("duration_seconds"), 60},
                                                              {QStringLiteral("completed"), false}}}));
        QCOMPARE(jsonArray(m_fx.call("GET", QStringLiteral("/api/podcasts/shows/%1/progress").arg(m_signalPath), std::nullopt, m_fx.bo())),
                 QJsonArray{});
        // A known show without saved positions gives an empty array.
        QCOMPARE(jsonArray(m_fx.call("GET", QStringLiteral("/api/podcasts/shows/%1/progress").arg(m_slowOrbit), std::nullopt, m_fx.ada())),
                 QJsonArray{});
    }

    // Saves reach the service out of order; the client's time of saving decides.
    void aLateSaveDoesNotOverwriteANewerOne_data()
    {
        QTest::addColumn<int>("episode"); // a fresh one for each row
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("expected");
        // Every row's first save is position 100 at 12:00:00.000 UTC, and the second is position
        // 200. An expected 200 thus means the second save was taken, 100 that it was ignored.
        QTest::newRow("newer: applied") << 0 << "2024-06-02T12:00:01Z" << 200;
        QTest::newRow("older: ignored") << 1 << "2024-06-02T11:59:59.999Z" << 100;
        // Only a strictly older time is ignored, so a client may repeat a save with the same time.
        QTest::newRow("the same time again: applied") << 2 << "2024-06-02T12:00:00Z" << 200;
        // 13:59 at +02:00 is 11:59 UTC and therefore older, although as text it sorts after 12:00.
        // Times have to be compared as instants.
        QTest::newRow("older, written with an offset") << 3 << "2024-06-02T13:59:00+02:00" << 100;
        // Read as UTC, this is one millisecond newer than the first save, so milliseconds have to
        // count as well.
        QTest::newRow("without an offset: UTC") << 4 << "2024-06-02T12:00:00.001" << 200;
    }

    void aLateSaveDoesNotOverwriteANewerOne()
    {
        QFETCH(int, episode);
        QFETCH(QString, second);
        QFETCH(int, expected);
        // Each row uses its own episode, because a time stored by one row would decide the outcome
        // of the next. Slow Orbit needs at least five episodes for this.
        const QString episodeId = m_fx.episodes(m_slowOrbit)[episode][QStringLiteral("episode_id")].toString();
        QCOMPARE(savePosition(episodeId, positionBody(100, false, QStringLiteral("2024-06-02T12:00:00.000Z")), m_fx.bo()).status, 204);
        // An ignored save is answered with 204 too, so a client cannot tell from the status
        // whether it was applied.
        QCOMPARE(savePosition(episodeId, positionBody(200, true, second), m_fx.bo()).status, 204);
        QCOMPARE(position(episodeId, m_fx.bo())[QStringLiteral("position_seconds")].toInt(), expected);
        // The flag was sent as true only with the second save. It has to change together with the
        // position, so a save is taken or ignored as a whole.
        QCOMPARE(position(episodeId, m_fx.bo())[QStringLiteral("completed")].toBool(), expected == 200);
    }

    void badPositionsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject good = positionBody(5, false, QStringLiteral("2024-06-01T10:00:00Z"));
        // Changes one field in a copy of a valid body, so each row is refused for that field
        // alone. An undefined value removes the key; a key the body lacks, such as
        // duration_seconds, is added.
        const auto with = [&good](const char *key, const QJsonValue &value) {
            QJsonObject body = good;
            if (value.isUndefined())
                body.remove(QLatin1String(key));
            else
                body[QLatin1String(key)] = value;
            return body;
        };
        QTest::newRow("no position") << with("position_seconds", QJsonValue::Undefined);
        QTest::newRow("a negative position") << with("position_seconds", -1);
        QTest::newRow("a fraction of a second") << with("position_seconds", 1.5);
        QTest::newRow("a position as text") << with("position_seconds", QStringLiteral("5"));
        QTest::newRow("a duration as text") << with("duration_seconds", QStringLiteral("60"));
        QTest::newRow("no completed flag") << with("completed", QJsonValue::Undefined);
        QTest::newRow("completed as a number") << with("completed", 1);
        QTest::newRow("no save time") << with("client_updated_at", QJsonValue::Undefined);
        QTest::newRow("a date without a time") << with("client_updated_at", QStringLiteral("2024-06-01"));
        QTest::newRow("a time that is no time") << with("client_updated_at", QStringLiteral("yesterday at noon"));
    }

    void badPositionsAreRefused()
    {
        QFETCH(QJsonObject, body);
        const HttpResponse r = savePosition(m_episode, body, m_fx.bo());
        QCOMPARE(r.status, 400);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // The body is valid here and only the episode is unknown, which gives 404 where a bad body
        // gives 400.
        QCOMPARE(savePosition(QStringLiteral("nope"), positionBody(1, false, QStringLiteral("2024-06-01T10:00:00Z")), m_fx.bo()).status, 404);
    }

    // Last: it ends bo's account.
    void aDeletedAccountTakesItsPodcastDataAlong()
    {
        // A copy, because the token is replaced after the deletion while the fixture keeps the old
        // one.
        QByteArray bo = m_fx.bo();
        const HttpResponse registered = m_fx.call("POST", QStringLiteral("/api/register-oidc"), QJsonObject{}, bo);
        // Either status will do: the test only needs the account to exist, whether it was created
        // just now or before.
        QVERIFY(registered.status == 201 || registered.status == 409);
        QCOMPARE(subscribe(m_slowOrbit, bo).status, 204);
        // A position other than 0, so that the 0 read after the deletion can only be the default
        // of an episode never played.
        QCOMPARE(savePosition(m_episode, positionBody(12, false, QStringLiteral("2030-06-02T10:00:00Z")), bo).status, 204);
        const QJsonObject item{{QStringLiteral("type"), QStringLiteral("radio")},
                               {QStringLiteral("station"), QJsonObject{{QStringLiteral("stationuuid"), QStringLiteral("s")}}}};
        QCOMPARE(m_fx.call("PUT", QStringLiteral("/api/podcasts/now-playing"),
                           QJsonObject{{QStringLiteral("item"), item}, {QStringLiteral("position_seconds"), 0},
                                       {QStringLiteral("is_playing"), true}, {QStringLiteral("device_id"), QStringLiteral("d")},
                                       {QStringLiteral("device_name"), QStringLiteral("Desk")}},
                           bo)
                     .status,
                 204);
        QCOMPARE(subscribe(m_signalPath, m_fx.ada()).status, 204);
        // Ada's list is the control: deleting bo's account must leave it unchanged.
        const QStringList adas = subscriptions(m_fx.ada());

        QCOMPARE(m_fx.call("DELETE", QStringLiteral("/api/account"), std::nullopt, bo).status, 200);
        // The current run was started with bo as its user, so signing in again yields a new token
        // for the same listener. This is why the test deletes bo's account and not Ada's.
        bo = signIn(m_fx.service()).access;
        QCOMPARE(subscriptions(bo), QStringList{});
        QCOMPARE(position(m_episode, bo)[QStringLiteral("position_seconds")].toInt(), 0);
        const QJsonObject nowPlaying = jsonObject(m_fx.call("GET", QStringLiteral("/api/podcasts/now-playing"), std::nullopt, bo));
        // Null is what a listener without a record reads, so the shared playback state went with
        // the account.
        QVERIFY(nowPlaying[QStringLiteral("item")].isNull());
        QCOMPARE(subscriptions(m_fx.ada()), adas);
    }
};

QTEST_GUILESS_MAIN(TestDevServicePodcastLibrary)
#include "tst_devservice_podcasts_library.moc"
