/*
 * Drives the station providers through a registry against a scripted HTTP peer and checks both the
 * requests that go out and the state that comes back. A test registers its routes first, because
 * listening to a provider or awaiting its future is what starts the load. Replies arrive through
 * the event loop, so results are awaited with the QTRY macros or await before they are compared.
 * Overrides in the registry point the code at the peer, at a virtual scheduler and at a token that
 * a test can change.
 */
#include "account/auth_providers.h"
#include "api/api_providers.h"
#include "async_test.h"
#include "catalogue/radio_providers.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "scripted_http_peer.h"

#include <QJsonArray>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// A null pointer gives an empty optional, while any text, even an empty one, gives a present
// value.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// A catalogue of `total` stations that answers any page of it.
Peer::Handler catalogueOf(int total)
{
    // The total is captured by value, so the handler stays valid after this function returns. A
    // request without a limit reads as 0 and gets an empty page.
    return [total](const Peer::Request &request) {
        const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt();
        const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
        QJsonArray page;
        // With 103 stations, limit 100 and offset 100, this yields s100 to s102. An offset at or
        // past the total yields an empty array, still with status 200.
        for (int i = offset; i < std::min(total, offset + limit); ++i)
            page.append(QJsonObject{{QStringLiteral("stationuuid"), QStringLiteral("s%1").arg(i)}});
        return Peer::Reply::json(200, QJsonDocument(page).toJson(QJsonDocument::Compact));
    };
}

} // namespace

// QTest runs init and cleanup around each test and each data row, so routes, provider state and a
// changed token do not carry over to the next one.
class TestRadioProviders : public QObject
{
    Q_OBJECT

    std::unique_ptr<Peer> m_peer;
    std::shared_ptr<VirtualScheduler> m_scheduler;
    // The token override reads this field whenever it runs, so a test that changes it after the
    // provider has been read must also invalidate the provider.
    QString m_token;
    std::unique_ptr<Registry> m_registry;

    // Turns the kind column of a data row into the provider under test. A kind that matches no
    // branch, "similar" among them, gets the similar stations list. The result is a reference, so
    // the provider functions must hand out objects that outlive this call.
    const StationListProvider &entry(const QString &kind)
    {
        if (kind == QLatin1String("country"))
            return stationsByCountryProvider(QStringLiteral("DE"));
        if (kind == QLatin1String("country by name"))
            return stationsByCountryProvider(QStringLiteral("Côte d'Ivoire"));
        if (kind == QLatin1String("tag"))
            return stationsByTagProvider(QStringLiteral("jazz"));
        if (kind == QLatin1String("place"))
            return stationsByPlaceProvider(PlaceRef(QStringLiteral("DE"), opt("DE-BE")));
        if (kind == QLatin1String("search"))
            return searchResultsProvider(QStringLiteral("rock"));
        if (kind == QLatin1String("search without query"))
            return searchResultsProvider(QString());
        return similarStationsProvider(QStringLiteral("s1"));
    }

private Q_SLOTS:
    // The peer has to be started before its base URL is read for the override, so the registry is
    // built last.
    void init()
    {
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_token = QStringLiteral("tok");
        m_registry = std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(m_scheduler),
            serviceBaseUrlProvider.overrideWithValue(m_peer->baseUrl()),
            stationSearchTokenProvider.overrideWith([this](Ref &) { return m_token; }),
        });
    }
    // The registry goes first, since its overrides refer to the peer's address and the scheduler.
    void cleanup()
    {
        m_registry.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    void pagedListsLoadAtOnceInTheirPageSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // without limit and offset
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("country") << "country" << "/api/radio/stations/bycountry/DE" << "" << 100 << QByteArray();
        // The name holds a space, an apostrophe and a non-ASCII letter, so the row passes only if
        // all of them survive the trip through the URL path.
        QTest::newRow("country by name")
            << "country by name" << QStringLiteral("/api/radio/stations/bycountry/Côte d'Ivoire") << "" << 100 << QByteArray();
        QTest::newRow("tag") << "tag" << "/api/radio/stations/bytag/jazz" << "" << 100 << QByteArray();
        QTest::newRow("place") << "place" << "/api/radio/stations/byplace" << "cc=DE&region=DE-BE" << 100 << QByteArray();
        // The search and similar rows expect the token. The country, tag and place rows expect an
        // empty value, which the test also reads when the header is absent.
        QTest::newRow("search") << "search" << "/api/radio/stations/search" << "q=rock" << 50 << QByteArray("Bearer tok");
        QTest::newRow("search without query")
            << "search without query" << "/api/radio/stations/search" << "" << 50 << QByteArray("Bearer tok");
        QTest::newRow("similar") << "similar" << "/api/radio/stations/s1/similar" << "" << 20 << QByteArray("Bearer tok");
    }
    void pagedListsLoadAtOnceInTheirPageSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(int, pageSize);
        QFETCH(QByteArray, authorization);
        // Three stations more than one page make the first page full and the second short. For a
        // page size of 20 the catalogue holds s0 to s22.
        m_peer->route("GET", path, catalogueOf(pageSize + 3));
        const StationListProvider &list = entry(kind);
        // Listening starts the first load, and the subscription must stay in scope to keep the
        // list alive for the rest of the test.
        auto sub = m_registry->listen(list, [](const auto &, const auto &) {});
        QTRY_VERIFY(!m_registry->read(list).isLoading);

        auto requests = m_peer->requestsTo(path);
        QCOMPARE(requests.size(), 1);
        QUrlQuery expected(query);
        expected.addQueryItem(QStringLiteral("limit"), QString::number(pageSize));
        expected.addQueryItem(QStringLiteral("offset"), QStringLiteral("0"));
        // Sorting the decoded pairs makes the order of parameters irrelevant, while a missing,
        // extra or repeated one still fails the comparison.
        auto sorted = [](QUrlQuery q) {
            auto items = q.queryItems(QUrl::FullyDecoded);
            std::sort(items.begin(), items.end());
            return items;
        };
        QCOMPARE(sorted(requests[0].query), sorted(expected));
        QCOMPARE(requests[0].headers.value("Authorization").value_or(QByteArray()), authorization);
        QCOMPARE(m_registry->read(list).items.size(), pageSize);
        QVERIFY(m_registry->read(list).hasMore);

        // The wait below passes at once if the flag is not yet up, so the checks after it rely on
        // loadMore raising isLoadingMore before it returns.
        m_registry->read(list.notifier())->loadMore();
        QTRY_VERIFY(!m_registry->read(list).isLoadingMore);
        requests = m_peer->requestsTo(path);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].query.queryItemValue(QStringLiteral("offset")), QString::number(pageSize));
        QCOMPARE(m_registry->read(list).items.size(), pageSize + 3);
        QVERIFY(!m_registry->read(list).hasMore);
        // Ids count from 0, so the last of pageSize + 3 stations is number pageSize + 2, for
        // example s52 for a page size of 50.
        QCOMPARE(m_registry->read(list).items.last().stationuuid, QStringLiteral("s%1").arg(pageSize + 2));
    }

    void searchKeepsTheTokenItStartedWith()
    {
        const QString path = QStringLiteral("/api/radio/stations/search");
        // With pages of 50, 120 stations leave more to load after the first page, so loadMore has
        // a request to send.
        m_peer->route("GET", path, catalogueOf(120));
        const StationListProvider &list = searchResultsProvider(QStringLiteral("jazz"));
        {
            // This subscription ends with the block. That lets the list go, so the later listen
            // builds a new one instead of joining the old.
            auto sub = m_registry->listen(list, [](const auto &, const auto &) {});
            QTRY_COMPARE(m_peer->requestsTo(path).size(), 1);
            QTRY_VERIFY(!m_registry->read(list).isLoading);
            // The field is changed before the provider is invalidated, so a recomputed token can
            // only be the new one.
            m_token = QStringLiteral("second");
            m_registry->invalidate(stationSearchTokenProvider);
            // The list is not rebuilt by a new token, and its next page still carries the old one.
            QCOMPARE(m_registry->read(list).items.size(), 50);
            m_registry->read(list.notifier())->loadMore();
            QTRY_COMPARE(m_peer->requestsTo(path).size(), 2);
            QCOMPARE(m_peer->requestsTo(path)[1].headers.value("Authorization"), std::optional<QByteArray>("Bearer tok"));
        }
        // A new entry (the screen came back) reads the token again.
        auto sub = m_registry->listen(list, [](const auto &, const auto &) {});
        QTRY_COMPARE(m_peer->requestsTo(path).size(), 3);
        QCOMPARE(m_peer->requestsTo(path)[2].headers.value("Authorization"), std::optional<QByteArray>("Bearer second"));
        // Offset 0 shows that the new entry starts from the first page and does not carry on after
        // the 100 stations already loaded.
        QCOMPARE(m_peer->requestsTo(path)[2].query.queryItemValue(QStringLiteral("offset")), QStringLiteral("0"));
    }

    void signedOutSearchSendsNoAuthorization()
    {
        // Cleared before the listen, because the list takes its token when it is built.
        m_token.clear();
        const QString path = QStringLiteral("/api/radio/stations/search");
        m_peer->route("GET", path, catalogueOf(0));
        auto sub = m_registry->listen(searchResultsProvider(QStringLiteral("x")), [](const auto &, const auto &) {});
        QTRY_COMPARE(m_peer->requestsTo(path).size(), 1);
        // Asks for the header's absence, which is stricter than the paged test, where an empty
        // header would pass too.
        QVERIFY(!m_peer->requestsTo(path)[0].headers.contains("Authorization"));
    }

    void placesAskForARegionOnlyWhenThePlaceIsOne_data()
    {
        QTest::addColumn<PlaceRef>("place");
        QTest::addColumn<QString>("path");
        const QString de = QStringLiteral("DE");
        QTest::newRow("country") << PlaceRef(de) << "/api/radio/places/DE";
        QTest::newRow("region") << PlaceRef(de, opt("DE-BE")) << "/api/radio/places/DE/DE-BE";
        // A region of "-" counts as no region, so the path is the same as for the bare country.
        QTest::newRow("no region") << PlaceRef(de, opt("-")) << "/api/radio/places/DE";
        // Once a city is given the region is left out of the path, even though it is set.
        QTest::newRow("city in a region") << PlaceRef(de, opt("DE-BE"), opt("berlin")) << "/api/radio/places/DE";
    }
    void placesAskForARegionOnlyWhenThePlaceIsOne()
    {
        QFETCH(PlaceRef, place);
        QFETCH(QString, path);
        // The count is sent as text and is expected back as the number 3, so the decoder must
        // accept numeric text.
        m_peer->route("GET", path, Peer::Reply::json(200, R"({"name":"Somewhere","stationcount":"3"})"));
        const PlaceNode node = await(m_registry->future(placesProvider(place)));
        QCOMPARE(node.name, QStringLiteral("Somewhere"));
        QCOMPARE(node.stationcount, 3);
        // Counts requests to all paths, so a stray one to the wrong address would show up here as
        // well.
        QCOMPARE(m_peer->requests().size(), 1);
        QCOMPARE(m_peer->requests()[0].path, path);
    }

    void catalogueFuturesPublishDataOrError()
    {
        m_peer->route("GET", QStringLiteral("/api/radio/countries"),
                      Peer::Reply::json(200, R"([{"name":"Germany","countrycode":"de","stationcount":3}])"));
        // The failure sits between two good answers to show that an error in one future leaves the
        // others untouched. The message is expected to name the status, not the body "down".
        m_peer->route("GET", QStringLiteral("/api/radio/tags"), Peer::Reply::json(500, "down"));
        m_peer->route("GET", QStringLiteral("/api/radio/stations/topvote/50"), Peer::Reply::json(200, R"([{"stationuuid":"t"}])"));
        auto countries = m_registry->listen(countriesProvider, [](const auto &, const auto &) {});
        auto tags = m_registry->listen(tagsProvider, [](const auto &, const auto &) {});
        auto top = m_registry->listen(topVotedProvider, [](const auto &, const auto &) {});
        // No reply can have been handled yet, as the event loop has not run since the listen.
        QVERIFY(m_registry->read(countriesProvider).isLoading());
        QTRY_VERIFY(m_registry->read(countriesProvider).hasValue());
        // The peer sent "de", so decoding has to put the country code in upper case.
        QCOMPARE(m_registry->read(countriesProvider).valueOrNull()->first().countrycode, QStringLiteral("DE"));
        QTRY_VERIFY(m_registry->read(tagsProvider).hasError());
        QCOMPARE(m_registry->read(tagsProvider).errorMessage(), QStringLiteral("HTTP 500"));
        QTRY_VERIFY(m_registry->read(topVotedProvider).hasValue());
        QCOMPARE(m_registry->read(topVotedProvider).valueOrNull()->size(), 1);
    }

    void newClientStartsTheListsOver()
    {
        const QString path = QStringLiteral("/api/radio/stations/bytag/jazz");
        m_peer->route("GET", path, catalogueOf(250));
        const StationListProvider &list = stationsByTagProvider(QStringLiteral("jazz"));
        auto sub = m_registry->listen(list, [](const auto &, const auto &) {});
        QTRY_VERIFY(!m_registry->read(list).isLoading);
        StationList *first = m_registry->read(list.notifier());
        // Holding the old API object keeps its address from being reused, so the comparison below
        // cannot be misled by a new object in the same place.
        const auto api = m_registry->read(radioApiProvider);

        // The auth client lies upstream of the API object, so the change has to pass through that
        // object before it reaches the list.
        m_registry->invalidate(authClientProvider);
        QVERIFY(m_registry->read(radioApiProvider) != api);
        QVERIFY(m_registry->read(list.notifier()) != first);
        QVERIFY(m_registry->read(list).isLoading);
        QTRY_VERIFY(!m_registry->read(list).isLoading);
        QCOMPARE(m_peer->requestsTo(path).size(), 2);
        QCOMPARE(m_peer->requestsTo(path)[1].query.queryItemValue(QStringLiteral("offset")), QStringLiteral("0"));
        QCOMPARE(m_registry->read(radioApiProvider)->baseUrl(), m_peer->baseUrl());
        // The token field is "tok" here, so this shows that the search token is not stored on the
        // shared API object.
        QVERIFY(!m_registry->read(radioApiProvider)->bearerToken());
        QVERIFY(!m_registry->read(radioApiProvider)->timeout());
    }

    void pageLandingAfterTheListWentIsDropped()
    {
        const QString path = QStringLiteral("/api/radio/stations/bycountry/DE");
        QPointer<ResponseWriter> writer;
        // The handler only keeps the writer and sends nothing, which leaves the request open until
        // the test answers it.
        m_peer->route("GET", path, Peer::Reply::streamed([&](ResponseWriter *w) { writer = w; }));
        // A weak pointer watches the API object without prolonging its life, which is what the
        // test measures.
        std::weak_ptr<RadioApi> oldApi = m_registry->read(radioApiProvider);
        {
            auto sub = m_registry->listen(stationsByCountryProvider(QStringLiteral("DE")), [](const auto &, const auto &) {});
            // The subscription may end only after the request has reached the peer; otherwise
            // there would be no page on its way.
            QTRY_VERIFY(writer);
        }
        // The list is gone and the API object replaced: only the page on its way still holds the old one.
        m_registry->invalidate(radioApiProvider);
        QVERIFY(m_registry->read(radioApiProvider) != oldApi.lock());
        QVERIFY(!oldApi.expired());
        QVERIFY(writer);

        // The declared length of 2 matches the body "[]", so the client sees a complete reply.
        // Handling it releases the last hold on the old API object.
        writer->writeHead(200, HttpHeaders{{"Content-Type", "application/json"}, {"Content-Length", "2"}});
        writer->write("[]");
        writer->close();
        QTRY_VERIFY(oldApi.expired());
    }

    void searchQueryStartsEmpty()
    {
        QCOMPARE(m_registry->read(searchQueryProvider), QString());
        // The state is set through the notifier and can be read back at once, without running the
        // event loop.
        m_registry->read(searchQueryProvider.notifier()).setState(QStringLiteral("jazz"));
        QCOMPARE(m_registry->read(searchQueryProvider), QStringLiteral("jazz"));
    }
};

QTEST_GUILESS_MAIN(TestRadioProviders)
#include "tst_radio_providers.moc"
