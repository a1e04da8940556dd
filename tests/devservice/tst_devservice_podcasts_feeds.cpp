/*
 * Tests how the service fetches and reads feeds that callers name, using two local servers in the
 * test process. The peer is on the service's list of allowed hosts and plays scripted replies; the
 * guard only listens, and a connection to it means the service went where it should not. Both must
 * be listening before the service starts, because the peer's port goes on its command line and the
 * guard's port into some replies. Feeds go in through preview, adding and OPML import, and the
 * tests check status, error text and the episodes read.
 */
#include "scripted_http_peer.h"
#include "tst_devservice_podcasts_fixture.h"

#include <QTcpServer>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

using Reply = ScriptedHttpPeer::Reply;

// Leaves the channel open after its title, so items can follow and kRssTail must close it. The two
// prefixes declared here are needed by the duration and transcript elements.
const QByteArray kRssHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
                            "xmlns:podcast=\"https://podcastindex.org/namespace/1.0\"><channel><title>Peer Show</title>";
const QByteArray kRssTail = "</channel></rss>";

// An empty argument leaves its element out, which is how the tests make items without guid, audio
// or duration. The arguments go in as raw XML, so they must already be escaped.
QByteArray item(const QByteArray &guid, const QByteArray &enclosure, const QByteArray &duration, const QByteArray &extra = {})
{
    QByteArray out = "<item><title>Episode " + guid + "</title>";
    if (!guid.isEmpty())
        out += "<guid isPermaLink=\"false\">" + guid + "</guid>";
    if (!enclosure.isEmpty())
        out += "<enclosure url=\"" + enclosure + "\" length=\"1000\" type=\"audio/mpeg\"/>";
    if (!duration.isEmpty())
        out += "<itunes:duration>" + duration + "</itunes:duration>";
    // All items carry the same date, so the date does not tell them apart.
    return out + "<pubDate>Sat, 01 Jun 2024 10:00:00 GMT</pubDate>" + extra + "</item>";
}

Reply feedReply(const QByteArray &xml)
{
    return Reply::text(200, xml, "application/rss+xml; charset=utf-8");
}

// The location is sent as given, so it may be a path on the peer or a full address of another
// server.
Reply redirectTo(const QByteArray &location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.set("Location", location);
    return reply;
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Feeds the service fetches for callers: only from its own origin and the hosts it was started
// with, within limits of size, time and redirects, and read without any DTD.
class TestDevServicePodcastFeeds : public QObject
{
    Q_OBJECT

    ScriptedHttpPeer m_peer; // an allowed host
    QTcpServer m_guard;      // a host that is not: it must never see a connection
    PodcastsFixture m_fx;

    QString peerUrl(const QString &path) const { return m_peer.url(path).toString(); }
    QString guardUrl(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_guard.serverPort()).arg(path); }

    HttpResponse preview(const QString &feedUrl)
    {
        return m_fx.service().get(QStringLiteral("/api/podcasts/preview?feed_url=") + encoded(feedUrl));
    }

    // Whether anything connected to the guard since the last look.
    bool guardWasReached()
    {
        // The first check sees connections Qt has already taken in, and the wait of 0 ms picks up
        // one still queued in the system without delaying the test.
        QCoreApplication::processEvents();
        const bool reached = m_guard.hasPendingConnections() || m_guard.waitForNewConnection(0);
        // Emptying the queue makes the next call report only newer connections, so one test's
        // result does not leak into the next.
        while (QTcpSocket *socket = m_guard.nextPendingConnection())
            delete socket;
        return reached;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_peer.start());
        QVERIFY(m_guard.listen(QHostAddress::LocalHost));
        // Each item tries one rule: a repeated guid, a repeated enclosure without a guid, a path
        // from the root, an unreadable duration, missing audio, and transcripts with a relative
        // and a javascript address. Eight items go in and five episodes come out.
        m_peer.route("GET", QStringLiteral("/feeds/good.xml"),
                     feedReply(kRssHead + item("a", "audio/1.mp3", "1:02:03") + item("a", "audio/2.mp3", "10")
                               + item("", peerUrl(QStringLiteral("/audio/3.mp3")).toUtf8(), "62:03")
                               + item("", peerUrl(QStringLiteral("/audio/3.mp3")).toUtf8(), "1")
                               + item("e", "/audio/5.mp3", "3723.6") + item("f", "/audio/6.mp3", "soon")
                               + item("g", "", "5")
                               + item("h", "/audio/8.mp3", "45",
                                      "<podcast:transcript url=\"t/8.vtt\" type=\"text/vtt\" language=\"de\"/>"
                                      "<podcast:transcript url=\"javascript:alert(1)\" type=\"text/html\"/>")
                               + kRssTail));
        m_peer.route("GET", QStringLiteral("/doctype.xml"),
                     feedReply("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                               "<rss version=\"2.0\"><channel><title>&b;</title></channel></rss>"));
        // The DTD's address is the guard's, so a parser that tried to load it would show up as a
        // connection there.
        m_peer.route("GET", QStringLiteral("/external.xml"),
                     feedReply("<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"" + guardUrl(QStringLiteral("/rss.dtd")).toUtf8()
                               + "\"><rss version=\"2.0\"><channel><title>x</title></channel></rss>"));
        m_peer.route("GET", QStringLiteral("/plain.txt"), Reply::text(200, "just words"));
        m_peer.route("GET", QStringLiteral("/page.html"), Reply::text(200, "<html><body><p>hi</p></body></html>", "text/html"));
        m_peer.route("GET", QStringLiteral("/no-channel.xml"), feedReply("<rss version=\"2.0\"></rss>"));
        m_peer.route("GET", QStringLiteral("/no-title.xml"), feedReply("<rss version=\"2.0\"><channel><item/></channel></rss>"));
        m_peer.route("GET", QStringLiteral("/broken.xml"), feedReply(kRssHead + "<item><title>x</item>" + kRssTail));
        // Just over the 5 MiB cap: once with its length declared, once without.
        const QByteArray large = kRssHead + "<description>" + QByteArray(5 * 1024 * 1024, 'x') + "</description>" + kRssTail;
        m_peer.route("GET", QStringLiteral("/large.xml"), feedReply(large));
        // The lambda runs when a request arrives, long after this function has returned, so it
        // must hold its own copy of the feed.
        m_peer.route("GET", QStringLiteral("/large-unannounced.xml"), Reply::streamed([large](ResponseWriter *writer) {
                         writer->writeHead(200, HttpHeaders{{"Content-Type", "application/rss+xml"}});
                         writer->write(large);
                         writer->close();
                     }));
        m_peer.route("GET", QStringLiteral("/missing.xml"), Reply::text(404, "gone"));
        // Each hop points to the next and the fourth to the good feed. Starting at /hop1 therefore
        // takes four redirects and at /hop2 three, the two sides of the limit.
        for (int hop = 1; hop <= 4; ++hop)
            m_peer.route("GET", QStringLiteral("/hop%1").arg(hop),
                         redirectTo(hop == 4 ? "/feeds/good.xml" : "/hop" + QByteArray::number(hop + 1)));
        // The first address is allowed and only the target is not, so the service has to check
        // again at each redirect.
        m_peer.route("GET", QStringLiteral("/to-guard"), redirectTo(guardUrl(QStringLiteral("/feed.xml")).toUtf8()));
        // Comes last because it needs the peer's port, which is known only once the peer is
        // listening.
        QVERIFY(m_fx.start({QStringLiteral("--podcast-allow-host"), QStringLiteral("127.0.0.1:%1").arg(m_peer.port())}));
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_fx.stop(), 0);
        m_peer.stop();
        m_guard.close();
    }

    void aFeedIsReadAndItsEpisodesKeptOnce()
    {
        const HttpResponse r = preview(peerUrl(QStringLiteral("/feeds/good.xml")));
        QCOMPARE(r.status, 200);
        const QJsonArray episodes = jsonObject(r)[QStringLiteral("episodes")].toArray();
        QStringList titles;
        QList<QJsonValue> durations;
        for (const QJsonValue &episode : episodes) {
            titles << episode[QStringLiteral("title")].toString();
            durations << episode[QStringLiteral("duration_seconds")];
        }
        // A repeated guid, and without guids a repeated enclosure, is one episode; an item
        // without audio is none.
        QCOMPARE(titles, (QStringList{QStringLiteral("Episode a"), QStringLiteral("Episode"), QStringLiteral("Episode e"),
                                      QStringLiteral("Episode f"), QStringLiteral("Episode h")}));
        // 1:02:03 is 3600 + 120 + 3 = 3723 seconds and 62:03 is 62 x 60 + 3, the same. 3723.6
        // loses its fraction instead of being rounded up, and "soon" gives null. The dropped
        // repeats had 10 and 1, so their absence shows that the first item is the one kept.
        QCOMPARE(durations, (QList<QJsonValue>{3723, 3723, 3723, QJsonValue::Null, 45}));
        // "audio/1.mp3" is resolved against the feed's own address and lands under /feeds, while a
        // path with a leading slash starts at the root.
        QCOMPARE(episodes[0][QStringLiteral("audio_url")].toString(), peerUrl(QStringLiteral("/feeds/audio/1.mp3")));
        QCOMPARE(episodes[2][QStringLiteral("audio_url")].toString(), peerUrl(QStringLiteral("/audio/5.mp3")));
        QCOMPARE(episodes[0][QStringLiteral("published_at")].toString(), QStringLiteral("2024-06-01T10:00:00Z"));
        // The relative transcript becomes a full address and the one with the javascript scheme is
        // left out.
        QCOMPARE(episodes[4][QStringLiteral("transcripts")].toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("url"), peerUrl(QStringLiteral("/feeds/t/8.vtt"))},
                                         {QStringLiteral("type"), QStringLiteral("text/vtt")},
                                         {QStringLiteral("language"), QStringLiteral("de")}}}));
        QCOMPARE(jsonObject(r)[QStringLiteral("show")][QStringLiteral("episode_count")].toInt(), 5);
    }

    void unreadableFeedsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason"); // part of the error text
        // A feed that arrives but can't be used gives 422; a fetch that fails, by a 404 or too
        // many redirects, gives 502.
        QTest::newRow("entity declarations") << "/doctype.xml" << 422 << "DTD";
        QTest::newRow("an external DTD") << "/external.xml" << 422 << "DTD";
        QTest::newRow("plain text") << "/plain.txt" << 422 << "XML";
        // The page is well-formed XML, so it must be refused for its root element and not as a
        // parse error.
        QTest::newRow("a web page") << "/page.html" << 422 << "not an RSS feed";
        QTest::newRow("no channel") << "/no-channel.xml" << 422 << "channel";
        QTest::newRow("a channel without a title") << "/no-title.xml" << 422 << "title";
        QTest::newRow("mismatched tags") << "/broken.xml" << 422 << "XML";
        QTest::newRow("over the size cap") << "/large.xml" << 422 << "larger than 5 MiB";
        QTest::newRow("over the size cap, length unannounced") << "/large-unannounced.xml" << 422 << "larger than 5 MiB";
        QTest::newRow("not found") << "/missing.xml" << 502 << "404";
        // The one row that succeeds. Its empty reason is contained in any text, so the check of
        // the error passes.
        QTest::newRow("three redirects: followed") << "/hop2" << 200 << "";
        QTest::newRow("four redirects: too many") << "/hop1" << 502 << "redirects";
    }

    void unreadableFeedsAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, reason);
        // Counted anew for each row, because the row that succeeds leaves its show in the
        // catalogue for those after it.
        const int shows = m_fx.shows().size();
        // Previewing and adding must give the same status and reason for the same feed.
        for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST")}) {
            const HttpResponse r = method == "GET"
                ? preview(peerUrl(path))
                : m_fx.call("POST", QStringLiteral("/api/podcasts/feeds"), QJsonObject{{QStringLiteral("feed_url"), peerUrl(path)}}, m_fx.ada());
            QCOMPARE(r.status, status);
            const QString error = jsonObject(r)[QStringLiteral("error")].toString();
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
        // Only the POST of the good row may add a show, and just one; neither a refused feed nor a
        // preview changes the count.
        QCOMPARE(m_fx.shows().size(), shows + (status == 200 ? 1 : 0));
        QVERIFY(!guardWasReached());
    }

    // The service never connects anywhere else for a caller: the guard sees no connection.
    void addressesOfOtherHostsAreNeverFetched_data()
    {
        QTest::addColumn<QString>("url"); // GUARD: the guard's port, PEER: the allowed one
        QTest::newRow("another port of this machine") << "http://127.0.0.1:GUARD/feed.xml";
        QTest::newRow("the same port by another name") << "http://localhost:GUARD/feed.xml";
        QTest::newRow("a redirect there from an allowed host") << "http://127.0.0.1:PEER/to-guard";
        // The port is the allowed one but the address differs, so host and port must be matched
        // together.
        QTest::newRow("an allowed port on another address") << "http://127.0.0.2:PEER/feeds/good.xml";
        // Host and port are both allowed here, so the refusal comes from the user name alone.
        QTest::newRow("a user name before the host") << "http://x@127.0.0.1:PEER/feeds/good.xml";
        QTest::newRow("a file") << "file:///etc/passwd";
        QTest::newRow("another scheme") << "ftp://127.0.0.1:GUARD/feed.xml";
        QTest::newRow("no scheme") << "127.0.0.1:GUARD/feed.xml";
    }

    void addressesOfOtherHostsAreNeverFetched()
    {
        QFETCH(QString, url);
        url.replace(QStringLiteral("GUARD"), QString::number(m_guard.serverPort()))
            .replace(QStringLiteral("PEER"), QString::number(m_peer.port()));
        // The same address goes through four entry points. The import must stay last, as the
        // checks below treat the last answer differently.
        const QList<HttpResponse> answers{
            preview(url),
            m_fx.service().get(QStringLiteral("/api/podcasts/transcript?url=") + encoded(url)),
            m_fx.call("POST", QStringLiteral("/api/podcasts/feeds"), QJsonObject{{QStringLiteral("feed_url"), url}}, m_fx.ada()),
            m_fx.call("POST", QStringLiteral("/api/podcasts/import-opml"),
                      QJsonObject{{QStringLiteral("opml"),
                                   QStringLiteral("<opml><body><outline xmlUrl=\"%1\"/></body></opml>").arg(url.toHtmlEscaped())}},
                      m_fx.ada()),
        };
        // Leaves out the import, which does not refuse the whole request for one bad address but
        // counts it among the failed feeds.
        for (qsizetype i = 0; i + 1 < answers.size(); ++i) {
            QCOMPARE(answers[i].status, 400);
            QVERIFY(!jsonObject(answers[i])[QStringLiteral("error")].toString().isEmpty());
        }
        QCOMPARE(jsonObject(answers.last())[QStringLiteral("failed")].toInt(), 1);
        QVERIFY(!guardWasReached());
    }

    // The time cap runs on the service clock: moved past it while the feed trickles in, the
    // fetch gives up without waiting 15 real seconds.
    void aSlowFeedRunsOutOfTime()
    {
        // Becomes null by itself when the writer is destroyed, so the end of the test can tell
        // whether it still exists.
        QPointer<ResponseWriter> writer;
        m_peer.route("GET", QStringLiteral("/slow.xml"), Reply::streamed([&writer](ResponseWriter *w) {
                         writer = w;
                         w->writeHead(200, HttpHeaders{{"Content-Type", "application/rss+xml"}});
                         w->write(kRssHead);
                     }));
        // Sent as a task and not with the blocking get(), because the test has to move the clock
        // and write more while the request is open.
        HttpRequest request;
        request.url = m_fx.service().url(QStringLiteral("/api/podcasts/preview?feed_url=") + encoded(peerUrl(QStringLiteral("/slow.xml"))));
        // Longer than the test should take in real time, so that the answer comes from the
        // service's limit and not from the client's.
        request.timeLimit = std::chrono::seconds(60);
        QCoro::Task<HttpResponse> pending = m_fx.service().client().send(request);
        // Runs the event loop until the peer has the request. Moving the clock before the fetch
        // had begun would not count against its limit.
        QTRY_VERIFY(writer);
        // 16 seconds is just past the cap of 15.
        QCOMPARE(m_fx.control("POST", QStringLiteral("/_dev/clock"), QJsonObject{{QStringLiteral("advanceSeconds"), 16}}).status, 200);
        // More of the feed arrives after the limit, and the answer must still be a timeout.
        writer->write(item("late", "/late.mp3", "1"));
        const HttpResponse r = blockOn(std::move(pending));
        QCOMPARE(r.status, 504);
        // The service may have dropped the connection when it gave up, and the writer may be gone
        // with it.
        if (writer)
            writer->close();
    }
};

QTEST_GUILESS_MAIN(TestDevServicePodcastFeeds)
#include "tst_devservice_podcasts_feeds.moc"
