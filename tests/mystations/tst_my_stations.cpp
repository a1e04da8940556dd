/*
 * Exercises a listener's own stations, from the edit form, the filter and the reading of discovery
 * answers up to a notifier that lists and changes them over HTTP. Form, filter and parsing are
 * checked as plain values; the other tests build a Fixture, whose registry is pointed at a
 * scripted local peer, a fake secret store and a virtual clock. A change goes from the notifier
 * through the API to the peer, and after a successful one the list is fetched again, so tests
 * count fetches as well as names. Whether the notifier is first read before or after signing in
 * decides what starts its first load.
 */
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "fake_secure_storage.h"
#include "mystations/my_stations_filter.h"
#include "mystations/my_stations_providers.h"
#include "mystations/station_edit_form.h"
#include "platform/platform_providers.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// Sets just the id, the name and an address derived from the id ("a" gives a path of /a.mp3). The
// other fields keep their defaults, so a test sets the ones it looks at itself.
RadioStation station(const QString &id, const QString &name)
{
    RadioStation s;
    s.stationuuid = id;
    s.name = name;
    s.url = QStringLiteral("http://127.0.0.1:9/%1.mp3").arg(id);
    return s;
}

// The service's list of one listener, kept as the real one keeps it: a version per change.
struct OwnStationsService
{
    QList<QJsonObject> stations;
    // Any value but 200 makes the fallback refuse before it touches the list, so a refused change
    // leaves the stored stations as they were. Fetching the list ignores it.
    int status = 200; // for every change

    // Both handlers capture this object, so it must stay in place and alive for as long as the
    // peer answers requests.
    void install(Peer &peer)
    {
        // The answer is built from the stations held when the request comes, so a test may fill
        // the list directly before the fetch it wants to see.
        peer.route("GET", QStringLiteral("/api/my-stations"), [this](const Peer::Request &) {
            QJsonArray list;
            for (const QJsonObject &s : std::as_const(stations))
                list.append(s);
            return Peer::Reply::json(200, QJsonDocument(list).toJson(QJsonDocument::Compact));
        });
        // Takes the requests no route claims. A test can therefore give one station's path its own
        // route and leave the others to this handler.
        peer.fallback([this](const Peer::Request &request) {
            const QString prefix = QStringLiteral("/api/my-stations/");
            if (!request.path.startsWith(prefix))
                return Peer::Reply::json(404, "{}");
            if (status != 200)
                return Peer::Reply::json(status, "{\"error\":\"refused\"}");
            const QString id = request.path.mid(prefix.size());
            const qsizetype at = indexOf(id);
            // Deleting an unknown id gives 404, which the caller sees as a failure; a known one
            // goes with an empty 204.
            if (request.method == "DELETE") {
                if (at < 0)
                    return Peer::Reply::json(404, "{}");
                stations.removeAt(at);
                return Peer::Reply::json(204, "");
            }
            // PUT and POST are treated alike: the id alone decides between adding and replacing. A
            // version sent by the client is overwritten.
            QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // Versions travel as strings. An unknown id starts at "1"; a station stored with "1"
            // is read as 1, raised to 2 and stored as "2".
            const int version = at < 0 ? 1 : stations.at(at).value(QLatin1String("version")).toString().toInt() + 1;
            body.insert(QStringLiteral("version"), QString::number(version));
            if (at < 0)
                stations.append(body);
            else
                stations[at] = body;
            return Peer::Reply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
        });
    }
    // Gives -1 for an unknown id, which the handler above reads as "not found" on DELETE and as
    // "new" otherwise.
    qsizetype indexOf(const QString &id) const
    {
        for (qsizetype i = 0; i < stations.size(); ++i)
            if (stations.at(i).value(QLatin1String("stationuuid")).toString() == id)
                return i;
        return -1;
    }
};

struct Fixture
{
    QTemporaryDir dir;
    Peer service;
    OwnStationsService own;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::unique_ptr<Registry> registry;

    Fixture()
    {
        // The peer has to be started before the registry is made, because its base address is read
        // once, for the override below.
        service.start();
        own.install(service);
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        registry = std::make_unique<Registry>(std::vector<Override>{
            platformProvider.overrideWithValue(platform), schedulerProvider.overrideWithValue(scheduler),
            serviceBaseUrlProvider.overrideWithValue(service.baseUrl())});
    }
    // The registry goes first, while the peer and the scheduler its objects use are still there.
    // Stopping the peer by hand matters too: members are destroyed in reverse order, so the
    // station list its handlers point to would otherwise go before the peer does.
    ~Fixture()
    {
        registry.reset();
        service.stop();
    }
    // The first read makes the notifier. Read while signed out, it loads when tokens arrive; read
    // while signed in, it loads at once.
    MyStationsNotifier *notifier() { return registry->read(myStationsProvider.notifier()); }
    const MyStationsState &state() { return notifier()->state(); }
    void signIn(const QString &token = QStringLiteral("at-1"))
    {
        registry->read(storeProvider.notifier())->setOidcTokens(token, std::nullopt, QStringLiteral("rt-1"));
    }
    void signOut() { registry->read(storeProvider.notifier())->clearOidcTokens(); }
    // Counts fetches of the whole list only: changes go to a path with an id behind it and are not
    // included.
    int listFetches() const { return int(service.requestsTo(QStringLiteral("/api/my-stations")).size()); }
    QStringList names()
    {
        QStringList names;
        for (const RadioStation &s : notifier()->known())
            names << s.name;
        return names;
    }
};

} // namespace

class TestMyStations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Form fields hold the text as typed; trimming and number reading happen when a station is
    // made from them.
    void formTurnsFieldsIntoStations()
    {
        StationEditForm form;
        form.name = QStringLiteral("  My Jazz ");
        form.streamUrl = QStringLiteral(" http://127.0.0.1:8000/jazz.mp3 ");
        form.bitrate = QStringLiteral("fast");
        form.countryCode = QStringLiteral("us");
        const RadioStation added = form.newStation(QStringLiteral("id-1"));
        QCOMPARE(added.stationuuid, QStringLiteral("id-1"));
        QCOMPARE(added.name, QStringLiteral("My Jazz"));
        QCOMPARE(added.url, QStringLiteral("http://127.0.0.1:8000/jazz.mp3"));
        QVERIFY(added.url_resolved.isEmpty());
        QCOMPARE(added.bitrate, 0); // not a number
        QVERIFY(!added.version);

        // An edit is laid over the station it came from, so what the form does not change, here
        // the city and the version, must come through applyTo() intact.
        RadioStation mine = station(QStringLiteral("id-2"), QStringLiteral("Old"));
        mine.url_resolved = QStringLiteral("http://127.0.0.1:9/resolved.mp3");
        mine.city = QStringLiteral("Berlin");
        mine.version = QStringLiteral("3");
        mine.bitrate = 0;
        StationEditForm edit = StationEditForm::of(mine);
        QVERIFY(edit.bitrate.isEmpty()); // 0 shows as an empty field
        edit.streamUrl = QStringLiteral("http://127.0.0.1:9/new.mp3");
        edit.bitrate = QStringLiteral(" 192 ");
        const RadioStation edited = edit.applyTo(mine);
        QCOMPARE(edited.url, QStringLiteral("http://127.0.0.1:9/new.mp3"));
        // The resolved address belonged to the old stream. It has to follow the new address, or
        // the station would keep pointing at both.
        QCOMPARE(edited.url_resolved, QStringLiteral("http://127.0.0.1:9/new.mp3"));
        QCOMPARE(edited.bitrate, 192);
        QCOMPARE(edited.city, QStringLiteral("Berlin"));
        QCOMPARE(edited.version, std::optional<QString>(QStringLiteral("3")));

        // Discovery fills only what is still empty; a stream without address keeps the field.
        StreamDiscoveryResult found;
        found.name = QStringLiteral("Found Name");
        found.favicon = QStringLiteral("http://127.0.0.1:9/icon.png");
        // The name is already "Old", so the found one is passed over, while the empty favicon is
        // filled.
        edit.applyMetadata(found);
        QCOMPARE(edit.name, QStringLiteral("Old"));
        QCOMPARE(edit.favicon, found.favicon);
        // Each part of a candidate counts on its own: the empty address and the bitrate of 0 leave
        // their fields alone, while the codec is taken. The bitrate still has its blanks because
        // applyTo() trimmed only its own result.
        edit.applyCandidate(StreamCandidate{QString(), QStringLiteral("mp3"), 0, QStringLiteral("MP3")});
        QCOMPARE(edit.streamUrl, QStringLiteral("http://127.0.0.1:9/new.mp3"));
        QCOMPARE(edit.codec, QStringLiteral("MP3"));
        QCOMPARE(edit.bitrate, QStringLiteral(" 192 "));
        // The reverse case: address and bitrate replace what was there, and the missing codec
        // leaves "MP3" from the candidate before.
        edit.applyCandidate(StreamCandidate{QStringLiteral("http://127.0.0.1:9/aac"), QStringLiteral("aac"), 64, QString()});
        QCOMPARE(edit.streamUrl, QStringLiteral("http://127.0.0.1:9/aac"));
        QCOMPARE(edit.codec, QStringLiteral("MP3"));
        QCOMPARE(edit.bitrate, QStringLiteral("64"));
    }

    // Every row is tried on the same station, built in the test below. A filter of blanks counts
    // as no filter, and "8000/late" can be found only in the stream address.
    void filterLooksAtNameTagsCountryAndAddress_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "  " << true;
        QTest::newRow("name, any case") << "JAZZ" << true;
        QTest::newRow("tag") << "blues" << true;
        QTest::newRow("country") << "norway" << true;
        QTest::newRow("only the stream address") << "8000/late" << true;
        QTest::newRow("homepage is not looked at") << "example-home" << false;
        QTest::newRow("nothing") << "classical" << false;
    }
    void filterLooksAtNameTagsCountryAndAddress()
    {
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        RadioStation s = station(QStringLiteral("a"), QStringLiteral("Late Jazz"));
        s.tags = QStringLiteral("jazz,blues");
        s.country = QStringLiteral("Norway");
        s.url = QStringLiteral("http://127.0.0.1:8000/late.mp3");
        s.homepage = QStringLiteral("http://example-home.test/");
        QCOMPARE(myStationsFilter::matches(s, filter), matches);
        // The list version must agree with the single check: one station in, and one or none out.
        QCOMPARE(myStationsFilter::apply({s}, filter).size(), matches ? 1 : 0);
    }

    void discoveryAnswersAreReadLeniently()
    {
        // The backslashes before the slashes are JSON escapes, kept by the raw string and removed
        // by the parser, so the address comes out with plain slashes.
        const QJsonObject json = QJsonDocument::fromJson(R"({"streams": [
            {"url": "http:\/\/127.0.0.1:8000\/a.mp3", "type": "mp3", "bitrate": 128, "codec": "MP3"},
            {"url": 5, "type": "pls", "bitrate": "64"},
            "not an object",
            {"type": "hls", "bitrate": -3}
        ], "metadata": {"name": " Demo ", "favicon": 7}})").object();
        const StreamDiscoveryResult result = StreamDiscoveryResult::fromJson(json);
        // Four entries give three streams: the bare string is dropped, while objects with unusable
        // fields stay and get defaults for those fields.
        QCOMPARE(result.streams.size(), 3);
        QCOMPARE(result.streams.at(0), (StreamCandidate{QStringLiteral("http://127.0.0.1:8000/a.mp3"), QStringLiteral("mp3"), 128, QStringLiteral("MP3")}));
        // The number given as address becomes an empty string, but the bitrate written as "64" is
        // still read as 64.
        QCOMPARE(result.streams.at(1), (StreamCandidate{QString(), QStringLiteral("pls"), 64, QString()}));
        // A negative bitrate of -3 is read as 0, which in turn shows as no text at all.
        QCOMPARE(result.streams.at(2).bitrate, 0);
        QCOMPARE(result.streams.at(0).title(), QStringLiteral("MP3"));
        QCOMPARE(result.streams.at(0).bitrateText(), QStringLiteral("128kbps"));
        QVERIFY(result.streams.at(2).bitrateText().isEmpty());
        QCOMPARE(result.name, QStringLiteral("Demo"));
        QVERIFY(result.favicon.isEmpty());
        QVERIFY(StreamDiscoveryResult::fromJson({}).streams.isEmpty());
        // Leniency ends at the list itself: a missing one means no streams, but one of the wrong
        // type throws.
        QVERIFY_THROWS_EXCEPTION(FormatError, StreamDiscoveryResult::fromJson(QJsonObject{{QStringLiteral("streams"), 1}}));
    }

    // Uses the API object without reading the notifier, so no load of the notifier's own mixes
    // with the five requests compared below.
    void eachCallAddressesTheStationWithTheToken()
    {
        Fixture f;
        f.signIn(QStringLiteral("at-1"));
        const auto api = f.registry->read(myStationsApiProvider);
        // A slash or question mark in an id would split the path or begin a query, so it must be
        // sent percent-encoded: "a/b?c" becomes "a%2Fb%3Fc".
        RadioStation s = station(QStringLiteral("a/b?c"), QStringLiteral("Odd Id"));

        // The station has to be created first: the scripted service answers 404 to the removal of
        // an id it does not hold.
        await(api->create(QStringLiteral("at-1"), s));
        await(api->update(QStringLiteral("at-1"), s));
        await(api->list(QStringLiteral("at-1")));
        await(api->remove(QStringLiteral("at-1"), s.stationuuid));
        // Needs a route of its own, since the fallback knows only paths below the station list and
        // answers others with 404.
        f.service.route("POST", QStringLiteral("/api/radio/discover-stream"),
                        Peer::Reply::json(200, R"({"streams":[],"metadata":{}})"));
        await(api->discoverStream(QStringLiteral("at-1"), QStringLiteral("http://127.0.0.1:9/site")));

        const QList<Peer::Request> sent = f.service.requests();
        QStringList lines;
        for (const Peer::Request &r : sent)
            lines << QString::fromLatin1(r.method + ' ' + r.target);
        QCOMPARE(lines, (QStringList{QStringLiteral("PUT /api/my-stations/a%2Fb%3Fc"),
                                     QStringLiteral("POST /api/my-stations/a%2Fb%3Fc"),
                                     QStringLiteral("GET /api/my-stations"),
                                     QStringLiteral("DELETE /api/my-stations/a%2Fb%3Fc"),
                                     QStringLiteral("POST /api/radio/discover-stream")}));
        for (const Peer::Request &r : sent)
            QCOMPARE(r.headers.value("Authorization").value_or(QByteArray()), QByteArray("Bearer at-1"));
        const QJsonObject body = QJsonDocument::fromJson(sent.at(0).body).object();
        // The body sent must read back as the same station, so no field gets lost on the way out.
        QCOMPARE(RadioStation::fromJson(body).identical(s), true);
        QCOMPARE(QJsonDocument::fromJson(sent.at(4).body).object().value(QLatin1String("url")).toString(),
                 QStringLiteral("http://127.0.0.1:9/site"));
    }

    void signedOutTheListIsEmptyAndChangesFailWithoutSending()
    {
        Fixture f;
        // Loading while signed out is not an error: it ends with a value, and that value is an
        // empty list.
        await(f.notifier()->load());
        QVERIFY(f.state().hasValue());
        QVERIFY(f.state().valueOrNull()->isEmpty());
        // The three lambdas have different types, so they are wrapped in one function type to
        // share the loop. Nothing is called until the loop body does so.
        for (auto change : {std::function<QCoro::Task<>()>([&]() { return f.notifier()->add(station(QStringLiteral("n"), QStringLiteral("New"))); }),
                            std::function<QCoro::Task<>()>([&]() { return f.notifier()->update(station(QStringLiteral("n"), QStringLiteral("New"))); }),
                            std::function<QCoro::Task<>()>([&]() { return f.notifier()->remove(QStringLiteral("n")); })}) {
            const auto outcome = start(change());
            QTRY_VERIFY(outcome->done);
            QCOMPARE(outcome->errorMessage(), QStringLiteral("Not signed in"));
        }
        // The refusal comes before any request, and the load above sent none either.
        QVERIFY(f.service.requests().isEmpty());
    }

    void signingInLoadsOnceAndSigningOutForgets()
    {
        Fixture f;
        f.own.stations << station(QStringLiteral("a"), QStringLiteral("Alpha")).toJson();
        // Made while still signed out, so it is the sign-in that has to set off the load.
        f.notifier();
        f.signIn();
        // Waiting for a value alone would end too early, because the signed-out state already has
        // one: the empty list.
        QTRY_VERIFY(f.state().hasValue() && !f.state().valueOrNull()->isEmpty());
        QCOMPARE(f.listFetches(), 1);

        // Callers during a load share it.
        const auto first = start(f.notifier()->load());
        const auto second = start(f.notifier()->load());
        QVERIFY(f.state().isLoading());
        QCOMPARE(f.notifier()->find(QStringLiteral("a"))->name, QStringLiteral("Alpha")); // kept meanwhile
        QTRY_VERIFY(first->done && second->done);
        // One fetch from signing in plus one for both callers makes 2; separate loads would have
        // made 3.
        QCOMPARE(f.listFetches(), 2);

        f.signOut();
        // Checked without waiting: the stations must be gone by the time signing out returns.
        QVERIFY(f.state().valueOrNull() && f.state().valueOrNull()->isEmpty());
        QVERIFY(!f.notifier()->find(QStringLiteral("a")));
    }

    void changesReloadTheListAndRefusalsReachTheCaller()
    {
        Fixture f;
        f.signIn();
        f.notifier(); // made signed in: loads at once
        QTRY_COMPARE(f.listFetches(), 1);

        // The names are compared right after this, so the change may finish only once the reloaded
        // list is in place.
        await(f.notifier()->add(station(QStringLiteral("a"), QStringLiteral("Alpha"))));
        QCOMPARE(f.names(), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(f.notifier()->find(QStringLiteral("a"))->version, std::optional<QString>(QStringLiteral("1")));

        // This station carries no version; the "2" found afterwards was counted up by the service
        // and came back with the reload.
        await(f.notifier()->update(station(QStringLiteral("a"), QStringLiteral("Alpha Two"))));
        QCOMPARE(f.names(), QStringList{QStringLiteral("Alpha Two")});
        QCOMPARE(f.notifier()->find(QStringLiteral("a"))->version, std::optional<QString>(QStringLiteral("2")));

        // From here each change is refused with 409. The error must reach the caller, and the list
        // must stay as it was.
        f.own.status = 409;
        const auto refused = start(f.notifier()->add(station(QStringLiteral("b"), QStringLiteral("Beta"))));
        QTRY_VERIFY(refused->done);
        QCOMPARE(refused->errorMessage(), QStringLiteral("HTTP 409"));
        QCOMPARE(f.names(), QStringList{QStringLiteral("Alpha Two")});

        f.own.status = 200;
        await(f.notifier()->remove(QStringLiteral("a")));
        QVERIFY(f.names().isEmpty());
        // One fetch when the notifier was made and one each after the add, the update and the
        // removal; the refused add caused none.
        QCOMPARE(f.listFetches(), 4);
    }

    void aStalledServiceEndsInATimeOut()
    {
        Fixture f;
        f.signIn();
        f.notifier(); // made signed in: loads at once
        QTRY_COMPARE(f.listFetches(), 1);
        // Only this station's path stalls, so the list is still answered as usual.
        f.service.route("PUT", QStringLiteral("/api/my-stations/s"), Peer::Reply::stall());
        const auto saving = start(f.notifier()->add(station(QStringLiteral("s"), QStringLiteral("Stalled"))));
        // Time may move only after the request has reached the peer; otherwise the clock could be
        // advanced before there is a request to time out.
        QTRY_COMPARE(f.service.requestsTo(QStringLiteral("/api/my-stations/s")).size(), 1);
        // Stops one second short of the limit, where the save must still be open; the next advance
        // reaches the limit exactly.
        f.scheduler->advance(MyStationsApi::requestLimit - std::chrono::seconds(1));
        // Real time, not virtual: it lets the event loop run, so that a time-out coming too soon
        // would show.
        QTest::qWait(20);
        QVERIFY(!saving->done);
        f.scheduler->advance(std::chrono::seconds(1));
        QTRY_VERIFY(saving->done);
        QVERIFY(saving->error);
    }

    void aFailedLoadIsPublished()
    {
        Fixture f;
        // Takes the place of the route the fixture set for the same path, and must be set before
        // signing in and the first read.
        f.service.route("GET", QStringLiteral("/api/my-stations"), Peer::Reply::json(500, "{}"));
        f.signIn();
        // No caller awaits this load: the first read of the state starts it, so the state is the
        // one place where the failure can show.
        QTRY_VERIFY(f.state().hasError());
        QCOMPARE(f.state().errorMessage(), QStringLiteral("HTTP 500"));
    }
};

QTEST_GUILESS_MAIN(TestMyStations)
#include "tst_my_stations.moc"
