/*
 * Checks the radio service client against a scripted HTTP server on the local machine: which
 * request each endpoint sends, how replies are decoded and which error a bad reply becomes. A data
 * row names a call, the table in calls() turns the name into a request on the RadioApi, and
 * start() gives back an outcome that the test polls until it is done. The peer answers from the
 * routes a test has set and keeps the requests it received for comparison. Each test has its own
 * peer, client and API object, so the recorded requests belong to that test alone.
 */
#include "async_test.h"
#include "catalogue/radio_api.h"
#include "core/virtual_time.h"
#include "scripted_http_peer.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

// JSON fixtures write "/" in URLs as "\/": moc reads "//" inside a raw string as a comment.
namespace {

// Converts a null pointer to "no value" and anything else to text, so optional arguments and
// expected values can be written as plain literals.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

using Call = std::function<QCoro::Task<>(const RadioApi &)>;

// Every endpoint by a short name; results are dropped: the request is what is checked.
template<typename T>
QCoro::Task<> drop(QCoro::Task<T> task)
{
    // The task is a by-value parameter, so this frame keeps it alive until it finishes. An
    // exception passes through the co_await, which is what lets the failure tests use the same
    // table.
    co_await task;
}

// Test data rows carry only the name, and the tests look the call up with at(), which throws on a
// misspelt one. The table is built on first use. The returned task may still use the api
// reference, so the RadioApi has to outlive it.
const std::map<QString, Call> &calls()
{
    static const std::map<QString, Call> table{
        {QStringLiteral("countries"), [](const RadioApi &api) { return drop(api.countries()); }},
        {QStringLiteral("tags"), [](const RadioApi &api) { return drop(api.tags()); }},
        {QStringLiteral("topVoted"), [](const RadioApi &api) { return drop(api.topVoted()); }},
        {QStringLiteral("byCountry DE"),
         [](const RadioApi &api) { return drop(api.stationsByCountry(QStringLiteral("DE"), 100, 0)); }},
        {QStringLiteral("byCountry name"),
         [](const RadioApi &api) { return drop(api.stationsByCountry(QStringLiteral("Côte d'Ivoire"), 100, 200)); }},
        {QStringLiteral("byTag reserved"),
         [](const RadioApi &api) { return drop(api.stationsByTag(QStringLiteral("drum & bass/jungle?"), 100, 0)); }},
        {QStringLiteral("byTag percent"), [](const RadioApi &api) { return drop(api.stationsByTag(QStringLiteral("100%"), 5, 10)); }},
        {QStringLiteral("byPlace city"),
         [](const RadioApi &api) {
             // Region and city are both given here. The two entries after this one drop the city
             // and then the region, which covers the three depths of a place.
             return drop(api.stationsByPlace(PlaceRef(QStringLiteral("DE"), opt("DE-BE"), opt("berlin mitte")), 100, 0));
         }},
        {QStringLiteral("byPlace no region"),
         [](const RadioApi &api) { return drop(api.stationsByPlace(PlaceRef(QStringLiteral("DE"), opt("-")), 100, 300)); }},
        {QStringLiteral("byPlace country"),
         [](const RadioApi &api) { return drop(api.stationsByPlace(PlaceRef(QStringLiteral("FR")), 100, 0)); }},
        {QStringLiteral("search with token"),
         [](const RadioApi &api) {
             // The argument order is token, limit, offset, query. Both the ampersand and the plus
             // in the query mean something in a URL if they are sent as they are.
             return drop(api.searchStations(QStringLiteral("tok"), 50, 0, QStringLiteral("rock & roll+")));
         }},
        {QStringLiteral("search empty query"),
         [](const RadioApi &api) { return drop(api.searchStations(std::nullopt, 50, 50, QString())); }},
        {QStringLiteral("search empty token"),
         [](const RadioApi &api) { return drop(api.searchStations(QString(), 50, 0, QStringLiteral("jazz"))); }},
        {QStringLiteral("similar"),
         [](const RadioApi &api) { return drop(api.similarStations(QStringLiteral("a b/c"), QStringLiteral("tok"), 20, 40)); }},
        {QStringLiteral("similar no token"),
         [](const RadioApi &api) { return drop(api.similarStations(QStringLiteral("s1"), std::nullopt, 20, 0)); }},
        {QStringLiteral("places country"), [](const RadioApi &api) { return drop(api.places(QStringLiteral("DE"))); }},
        {QStringLiteral("places region"),
         [](const RadioApi &api) { return drop(api.places(QStringLiteral("DE"), QStringLiteral("DE-BE"))); }},
        {QStringLiteral("station"),
         [](const RadioApi &api) { return drop(api.station(QStringLiteral("9617a958-0601-11e8-ae97-52543be04c81"))); }},
        {QStringLiteral("click"), [](const RadioApi &api) { return api.registerClick(QStringLiteral("s1")); }},
        // Ids can come from another device's payload: none may reach another path of the service.
        {QStringLiteral("station crafted"),
         [](const RadioApi &api) { return drop(api.station(QStringLiteral("../../feedback?x=1#y"))); }},
        {QStringLiteral("click crafted"),
         [](const RadioApi &api) { return api.registerClick(QStringLiteral("s1/../../../account")); }},
    };
    return table;
}

} // namespace

// Rebuilds the whole chain from scheduler to API for each test, so neither routes nor recorded
// requests carry over to the next one.
class TestRadioApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    // Shared ownership lets a test put a second RadioApi on the same client, as the one for an
    // unreachable service does.
    std::shared_ptr<HttpClient> m_client;
    std::unique_ptr<RadioApi> m_api;

    // Covers the paths that are the same whatever the arguments. Paths that contain an id or a
    // place code are routed by the test itself.
    void answerEverything(const Peer::Reply &reply)
    {
        for (const char *path : {"/api/radio/countries", "/api/radio/tags", "/api/radio/stations/topvote/50",
                                 "/api/radio/stations/search", "/api/radio/stations/byplace"})
            m_peer->route("", QString::fromLatin1(path), reply);
    }

private Q_SLOTS:
    void init()
    {
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        // If the peer cannot start, this check fails in init() and Qt Test skips the test
        // function.
        QVERIFY(m_peer->start());
        m_client = std::make_shared<QtHttpClient>(*m_scheduler);
        // The added slash gives the base URL a trailing one. Since the targets expected below
        // begin with a single slash, the API has to join the two without doubling it.
        m_api = std::make_unique<RadioApi>(m_peer->baseUrl() + QStringLiteral("/"), m_client);
    }
    // Takes down in reverse order of init(), because the API uses the client and the client was
    // built on the scheduler.
    void cleanup()
    {
        m_api.reset();
        m_client.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    // Each row pairs a call with the exact request line it must produce. Targets are compared in
    // their encoded form, so an encoding that decodes to the same text but looks different still
    // fails.
    void endpointsSendExactRequests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header
        const QByteArray get = "GET", none;
        QTest::newRow("countries") << "countries" << get << QByteArray("/api/radio/countries") << none;
        QTest::newRow("tags") << "tags" << get << QByteArray("/api/radio/tags") << none;
        QTest::newRow("top voted") << "topVoted" << get << QByteArray("/api/radio/stations/topvote/50") << none;
        QTest::newRow("by country code")
            << "byCountry DE" << get << QByteArray("/api/radio/stations/bycountry/DE?limit=100&offset=0") << none;
        // The letter ô becomes its two UTF-8 bytes, %C3%B4, and the space becomes %20; the
        // apostrophe is left as it is.
        QTest::newRow("by country name encoded")
            << "byCountry name" << get
            << QByteArray("/api/radio/stations/bycountry/C%C3%B4te%20d'Ivoire?limit=100&offset=200") << none;
        // An unencoded slash would split the tag into two path segments, and an unencoded question
        // mark would start the query too early.
        QTest::newRow("by tag with reserved characters")
            << "byTag reserved" << get
            << QByteArray("/api/radio/stations/bytag/drum%20%26%20bass%2Fjungle%3F?limit=100&offset=0") << none;
        // The percent sign must be encoded exactly once: "100%" becomes "100%25".
        QTest::newRow("by tag with percent")
            << "byTag percent" << get << QByteArray("/api/radio/stations/bytag/100%25?limit=5&offset=10") << none;
        // The query keys appear in alphabetical order, with region behind limit and offset. The
        // comparison is byte for byte, so a different order fails here.
        QTest::newRow("by place with city")
            << "byPlace city" << get
            << QByteArray("/api/radio/stations/byplace?cc=DE&city=berlin%20mitte&limit=100&offset=0&region=DE-BE") << none;
        QTest::newRow("by place without region")
            << "byPlace no region" << get << QByteArray("/api/radio/stations/byplace?cc=DE&limit=100&offset=300&region=-")
            << none;
        QTest::newRow("by place country")
            << "byPlace country" << get << QByteArray("/api/radio/stations/byplace?cc=FR&limit=100&offset=0") << none;
        // The plus has to be sent as %2B, since many servers read a bare plus in a query as a
        // space.
        QTest::newRow("search with token")
            << "search with token" << get
            << QByteArray("/api/radio/stations/search?limit=50&offset=0&q=rock%20%26%20roll%2B") << QByteArray("Bearer tok");
        QTest::newRow("search without query sends no q")
            << "search empty query" << get << QByteArray("/api/radio/stations/search?limit=50&offset=50") << none;
        // An empty token is treated like no token at all, so no bare "Bearer" header goes out.
        QTest::newRow("search with empty token sends no header")
            << "search empty token" << get << QByteArray("/api/radio/stations/search?limit=50&offset=0&q=jazz") << none;
        QTest::newRow("similar encodes the id")
            << "similar" << get << QByteArray("/api/radio/stations/a%20b%2Fc/similar?limit=20&offset=40")
            << QByteArray("Bearer tok");
        QTest::newRow("similar without token")
            << "similar no token" << get << QByteArray("/api/radio/stations/s1/similar?limit=20&offset=0") << none;
        QTest::newRow("places of a country") << "places country" << get << QByteArray("/api/radio/places/DE") << none;
        QTest::newRow("places of a region") << "places region" << get << QByteArray("/api/radio/places/DE/DE-BE") << none;
        QTest::newRow("station unresolved")
            << "station" << get << QByteArray("/api/radio/stations/9617a958-0601-11e8-ae97-52543be04c81?resolve=false")
            << none;
        QTest::newRow("click") << "click" << QByteArray("POST") << QByteArray("/api/radio/station/s1/click") << none;
        // The slashes, the question mark and the hash are encoded while the dots stay, so the
        // whole id remains between two real slashes.
        QTest::newRow("station with a crafted id stays one segment")
            << "station crafted" << get << QByteArray("/api/radio/stations/..%2F..%2Ffeedback%3Fx%3D1%23y?resolve=false")
            << none;
        QTest::newRow("click with a crafted id stays one segment")
            << "click crafted" << QByteArray("POST") << QByteArray("/api/radio/station/s1%2F..%2F..%2F..%2Faccount/click")
            << none;
    }
    void endpointsSendExactRequests()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, authorization);
        // start() sets the call going and returns an outcome to watch. No route is set in this
        // test, so only the request is checked and the way the call ends is left open.
        auto outcome = start(calls().at(call)(*m_api));
        // Keeps the event loop running while it waits, which the exchange with the peer needs, and
        // fails after a timeout.
        QTRY_VERIFY(outcome->done);
        // Checked before first() is used, and it also shows that one call makes one request.
        QCOMPARE(m_peer->requests().size(), 1);
        const Peer::Request request = m_peer->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        // Holds for each row, including the POST, although the click endpoint's reply is not
        // decoded into anything.
        QCOMPARE(request.headers.value("Accept"), std::optional<QByteArray>("application/json"));
        if (authorization.isEmpty())
            QVERIFY(!request.headers.contains("Authorization"));
        else
            QCOMPARE(request.headers.value("Authorization"), std::optional<QByteArray>(authorization));
        // The click is the one POST in the table. It carries its id in the path, so there is no
        // body and no content type to announce.
        if (method == "POST") {
            QVERIFY(request.body.isEmpty());
            QVERIFY(!request.headers.contains("Content-Type"));
        }
    }

    // Percent-encoding leaves dots alone, so "." and ".." would still act as path steps, and an
    // empty id would leave an empty segment. These ids have to be turned away before a URL is
    // made.
    void dotSegmentsAreRefusedBeforeSending()
    {
        for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
            auto station = start(m_api->station(id));
            QTRY_VERIFY(station->done);
            // The two calls report a refusal differently: station() ends with an error because its
            // caller needs a result, registerClick() ends quietly.
            QVERIFY(station->error);
            auto click = start(m_api->registerClick(id));
            QTRY_VERIFY(click->done);
            QVERIFY(!click->error);
        }
        // Six calls have been made by now, two for each of the three ids, and none of them reached
        // the peer.
        QVERIFY(m_peer->requests().isEmpty());
    }

    void listsDecodeInOrder()
    {
        // The first country is written unevenly on purpose, with a lower case code and a count
        // given as text. The second has a name only.
        m_peer->route("GET", QStringLiteral("/api/radio/countries"),
                      Peer::Reply::json(200, R"([{"name":"Germany","countrycode":"de","stationcount":"12"},{"name":"Nowhere"}])"));
        m_peer->route("GET", QStringLiteral("/api/radio/tags"), Peer::Reply::json(200, R"([{"name":"jazz","stationcount":3.0}])"));
        m_peer->route("GET", QStringLiteral("/api/radio/stations/topvote/50"),
                      Peer::Reply::json(200, R"([{"stationuuid":"b","name":"B"},{"stationuuid":"a","url":"http:\/\/a"}])"));

        const auto countries = await(m_api->countries());
        QCOMPARE(countries.size(), 2);
        // The code is raised to "DE" and the text "12" is read as the number 12.
        QCOMPARE(countries[0], (RadioCountry{QStringLiteral("Germany"), QStringLiteral("DE"), 12}));
        // Missing fields become an empty code and a count of 0; they do not make the list fail.
        QCOMPARE(countries[1], (RadioCountry{QStringLiteral("Nowhere"), QString(), 0}));
        // A count written as 3.0 is accepted as the integer 3.
        QCOMPARE(await(m_api->tags()), (QList<RadioTag>{{QStringLiteral("jazz"), 3}}));
        const auto top = await(m_api->topVoted());
        QCOMPARE(top.size(), 2);
        // "b" comes before "a" in the reply and must stay first: the order is the service's
        // ranking and is not sorted again.
        QCOMPARE(top[0].stationuuid, QStringLiteral("b"));
        QCOMPARE(top[1].playUrl(), QStringLiteral("http://a"));
    }

    void singleObjectsDecode()
    {
        // Here "other" is a count given as text while the station counts are numbers; both forms
        // have to decode in one object.
        m_peer->route("GET", QStringLiteral("/api/radio/places/DE"),
                      Peer::Reply::json(200, R"({"name":"Germany","countrycode":"DE","stationcount":9,"other":"2",
                                                "children":[{"code":"DE-BE","name":"Berlin","stationcount":7}]})"));
        // The request for a station carries ?resolve=false, yet this route has no query: the peer
        // matches on the path alone.
        m_peer->route("GET", QStringLiteral("/api/radio/stations/s1"),
                      Peer::Reply::json(200, R"({"stationuuid":"s1","name":"One","bitrate":128})"));
        const PlaceNode node = await(m_api->places(QStringLiteral("DE")));
        QCOMPARE(node.name, QStringLiteral("Germany"));
        QCOMPARE(node.other, 2);
        QCOMPARE(node.children.size(), 1);
        QCOMPARE(node.children[0].code, opt("DE-BE"));
        const RadioStation station = await(m_api->station(QStringLiteral("s1")));
        QCOMPARE(station.name, QStringLiteral("One"));
        QCOMPARE(station.bitrate, 128);
    }

    // Rows with a status other than 200 expect the status as the message, whatever the body says.
    // Rows with 200 have a body of the wrong shape and expect the decoder's message.
    void failuresCarryTheirText_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // the message, or a prefix ending in "*"
        QTest::newRow("list 404") << "countries" << 404 << QByteArray("not here") << "HTTP 404";
        QTest::newRow("page 500") << "search with token" << 500 << QByteArray("{}") << "HTTP 500";
        QTest::newRow("places 503") << "places country" << 503 << QByteArray() << "HTTP 503";
        // The body has an error text of its own, but the message is still built from the status.
        QTest::newRow("station 404") << "station" << 404 << QByteArray(R"({"error":"gone"})") << "HTTP 404";
        QTest::newRow("list that is an object") << "tags" << 200 << QByteArray(R"({"name":"jazz"})") << "Expected a JSON list";
        QTest::newRow("list of texts") << "topVoted" << 200 << QByteArray(R"(["a"])") << "Expected a JSON object in the list";
        // The first station is valid and is lost all the same: a page is decoded as a whole or not
        // at all, and the message names the field at fault.
        QTest::newRow("one bad station fails the page")
            << "byPlace country" << 200 << QByteArray(R"([{"stationuuid":"a"},{"stationuuid":"b","bitrate":"high"}])")
            << "Field bitrate is not a number";
        QTest::newRow("places that is a list") << "places region" << 200 << QByteArray("[]") << "Expected a JSON object";
        // The rest of this message comes from the JSON parser, so only its beginning is compared.
        QTest::newRow("station not JSON") << "station" << 200 << QByteArray("<html>") << "Invalid JSON*";
    }
    void failuresCarryTheirText()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const auto reply = Peer::Reply::json(status, body);
        // The same reply goes on every path a row can use, so the row decides by its call name
        // alone which endpoint gets it.
        answerEverything(reply);
        m_peer->route("", QStringLiteral("/api/radio/places/DE"), reply);
        m_peer->route("", QStringLiteral("/api/radio/places/DE/DE-BE"), reply);
        m_peer->route("", QStringLiteral("/api/radio/stations/9617a958-0601-11e8-ae97-52543be04c81"), reply);
        auto outcome = start(calls().at(call)(*m_api));
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->error);
        // chopped(1) removes the trailing star, and what is left must be the start of the message.
        if (error.endsWith(QLatin1Char('*')))
            QVERIFY2(outcome->errorMessage().startsWith(error.chopped(1)), qPrintable(outcome->errorMessage()));
        else
            QCOMPARE(outcome->errorMessage(), error);
        // The type matters besides the text: callers can tell a refusal by the service from a
        // reply that could not be read.
        if (status != 200)
            QVERIFY(outcome->failedWith<HttpError>());
        else
            QVERIFY(outcome->failedWith<FormatError>());
    }

    // In the last row the status is only a filler: the peer is stopped before the call, so no
    // reply is sent.
    void registerClickNeverFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("500") << 500 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("garbage body") << 200 << true;
        QTest::newRow("service down") << 0 << false;
    }
    void registerClickNeverFails()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        // The body is no JSON in any row, so even the 200 would fail if the click tried to decode
        // its reply.
        m_peer->route("POST", QStringLiteral("/api/radio/station/s1/click"), Peer::Reply::text(status, "<<not json>>"));
        if (!reachable) {
            // The port is read while the peer is still running. Once it has stopped, the new
            // RadioApi points at a port where it no longer listens, which gives a connection
            // failure instead of an HTTP status.
            const quint16 port = m_peer->port();
            m_peer->stop();
            m_api = std::make_unique<RadioApi>(QStringLiteral("http://127.0.0.1:%1").arg(port), m_client);
        }
        auto outcome = start(m_api->registerClick(QStringLiteral("s1")));
        QTRY_VERIFY(outcome->done);
        QVERIFY2(!outcome->error, qPrintable(outcome->errorMessage()));
        // Shows that the quiet ending is not bought by skipping the request: when the peer is up,
        // it has received exactly one.
        QCOMPARE(m_peer->requests().size(), reachable ? 1 : 0);
    }
};

// Sockets and coroutines need a running event loop but no display, so the application object is a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestRadioApi)
#include "tst_radio_api.moc"
