// The podcast providers and the subscriptions controller against a scripted service, signed in
// and out: what each provider asks for and what it yields on failure, the single-flight load,
// and changes followed by reloads.
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "fake_secure_storage.h"
#include "platform/platform_providers.h"
#include "podcast/podcast_providers.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"
#include "test_json.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;
using Peer = ScriptedHttpPeer;

namespace {

// The title repeats the id and the feed address is built from it, so a list of ids is enough to
// describe a reply. No ids gives an empty array, which is still a valid list.
QByteArray showsJson(const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(QJsonObject{{u"show_id"_s, id}, {u"feed_url"_s, u"http://h/"_s + id}, {u"title"_s, id}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Keeps the order of the shows, so comparing the result also checks the order in which they were
// delivered.
QStringList idsOf(const QList<Podcast> &shows)
{
    QStringList ids;
    for (const Podcast &show : shows)
        ids << show.show_id;
    return ids;
}

// Wires a registry to a local scripted peer, with preferences in a temporary directory and a fake
// secure storage, so each test starts signed out and leaves the user's settings alone. Tests read
// providers through the registry and judge them by their state and by the requests the peer
// recorded.
struct PodcastFixture
{
    // Declared first and so destroyed last, after the registry whose preferences file lies in it.
    QTemporaryDir dir;
    Peer service;
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::unique_ptr<Registry> registry;
    // Read by the route at each request, not copied when the route is set up.
    QStringList subscribed{u"s1"_s, u"s2"_s};

    PodcastFixture()
    {
        // The peer is started first because its base URL is read further down, when the registry
        // is built.
        service.start();
        service.route("GET", u"/api/podcasts/subscriptions"_s,
                      [this](const Peer::Request &) { return Peer::Reply::json(200, showsJson(subscribed)); });
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(u"prefs.conf"_s));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        // The overrides must be given at construction, before a provider is read, so that nothing
        // is built on the real platform, scheduler or service address.
        registry = std::make_unique<Registry>(std::vector<Override>{
            platformProvider.overrideWithValue(platform), schedulerProvider.overrideWithValue(scheduler),
            serviceBaseUrlProvider.overrideWithValue(service.baseUrl())});
    }
    ~PodcastFixture()
    {
        // The registry goes first, so the providers and their clients are gone before the peer
        // they talk to is stopped.
        registry.reset();
        service.stop();
    }
    SubscriptionsNotifier *subscriptions() { return registry->read(subscriptionsProvider.notifier()); }
    // The access token "at-1" is the one the tests look for in the client and in the Authorization
    // header.
    void signIn() { registry->read(storeProvider.notifier())->setOidcTokens(u"at-1"_s, std::nullopt, u"rt-1"_s); }
    void signOut() { registry->read(storeProvider.notifier())->clearOidcTokens(); }
    // Gives the method and the raw target, with query and percent-encoding, in order of arrival.
    // Comparing whole lists therefore also catches extra requests, a changed order and wrong
    // encoding.
    QStringList sent() const
    {
        QStringList lines;
        for (const Peer::Request &r : service.requests())
            lines << QString::fromLatin1(r.method + ' ' + r.target);
        return lines;
    }
    // The data of a future provider once it has settled.
    template<typename T>
    AsyncValue<T> settled(const FutureProvider<T> &provider)
    {
        // Holds the provider for the length of the wait, so the polling below watches one running
        // load.
        Subscription keep = registry->listen(provider, [](const auto &, const auto &) {});
        // Gives up after ten seconds with a warning; the value returned is then still loading. It
        // is returned by value, so it stays usable after the subscription has ended.
        if (!QTest::qWaitFor([&]() { return !registry->read(provider).isLoading(); }, 10000))
            qWarning("the provider did not settle");
        return registry->read(provider);
    }
};

} // namespace

class TestPodcastSubscriptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theClientFollowsTheTokenOnly()
    {
        PodcastFixture f;
        Subscription keep = f.registry->listen(podcastApiProvider, [](const auto &, const auto &) {});
        // Holding the shared pointer keeps the first client alive, so the comparison below cannot
        // be fooled by a new client at a reused address.
        const std::shared_ptr<PodcastApi> signedOut = f.registry->read(podcastApiProvider);
        QVERIFY(!signedOut->bearerToken());
        // A setting of the account store is no reason to start every list over.
        f.registry->read(storeProvider.notifier())->setThemeMode(SettingsState::ThemeMode::Dark);
        QCOMPARE(f.registry->read(podcastApiProvider), signedOut);
        f.signIn();
        // Read without waiting: the client with the new token must be there as soon as the account
        // has changed.
        QCOMPARE(f.registry->read(podcastApiProvider)->bearerToken(), std::optional<QString>(u"at-1"_s));
        f.signOut();
        QVERIFY(!f.registry->read(podcastApiProvider)->bearerToken());
    }

    void signedOutTheListIsEmptyAndNothingIsAsked()
    {
        PodcastFixture f;
        // Signed out counts as data with an empty list, not as loading or as an error, so a screen
        // has something to show at once.
        QVERIFY(f.subscriptions()->state().hasValue());
        QVERIFY(f.subscriptions()->state().valueOrNull()->isEmpty());
        // An optional holding an empty list is not the same as std::nullopt, which is what a
        // failed load gives.
        QCOMPARE(await(f.subscriptions()->load()), std::optional<QList<Podcast>>(QList<Podcast>()));
        // Without an account these two calls finish quietly. The two below have a result to
        // deliver, so they must fail instead.
        await(f.subscriptions()->subscribe(u"s1"_s));
        await(f.subscriptions()->unsubscribe(u"s1"_s));
        QVERIFY(!f.subscriptions()->isSubscribed(u"s1"_s));

        const auto adding = start(f.subscriptions()->addFeed(u"https://h/f.xml"_s));
        const auto importing = start(f.subscriptions()->importOpml(u"<opml/>"_s));
        QTRY_VERIFY(adding->done && importing->done);
        QCOMPARE(adding->errorMessage(), u"not signed in"_s);
        QCOMPARE(importing->errorMessage(), u"not signed in"_s);
        // Stands at the end so that it covers the load and all four changes above.
        QVERIFY(f.service.requests().isEmpty());
    }

    void aLoadPublishesTheListAndAnswersIsSubscribed()
    {
        PodcastFixture f;
        f.signIn();
        // Connected after the sign-in, so the state change that signing in may cause is not
        // recorded. What remains is the load alone: Loading, then Data.
        QList<int> published;
        QObject::connect(f.subscriptions(), &NotifierBase::stateChanged, f.subscriptions(),
                         [&]() { published << int(f.subscriptions()->state().kind()); });
        const auto shows = await(f.subscriptions()->load());
        QVERIFY(shows);
        QCOMPARE(idsOf(*shows), (QStringList{u"s1"_s, u"s2"_s}));
        QCOMPARE(published, (QList<int>{int(SubscriptionsState::Kind::Loading), int(SubscriptionsState::Kind::Data)}));
        QCOMPARE(f.service.requests().constFirst().headers.value("Authorization"),
                 std::optional<QByteArray>("Bearer at-1"));
        QVERIFY(f.subscriptions()->isSubscribed(u"s2"_s));
        QVERIFY(!f.subscriptions()->isSubscribed(u"s3"_s));

        // Signing out empties the list at once.
        f.signOut();
        // No waiting here: the list must be empty by the time the call that clears the tokens
        // returns.
        QVERIFY(f.subscriptions()->state().valueOrNull()->isEmpty());
        QVERIFY(!f.subscriptions()->isSubscribed(u"s2"_s));
    }

    void loadsWhileOneRunsShareIt()
    {
        PodcastFixture f;
        f.signIn();
        // A QPointer turns null if the writer is deleted, for instance when the connection closes.
        QPointer<ResponseWriter> held;
        f.service.route("GET", u"/api/podcasts/subscriptions"_s, [&](const Peer::Request &) {
            // Hands the writer to the test and leaves the reply open, so the first load stays in
            // flight for as long as the test needs.
            return Peer::Reply::streamed([&held](ResponseWriter *w) { held = w; });
        });
        const auto first = start(f.subscriptions()->load());
        const auto second = start(f.subscriptions()->load());
        QTRY_VERIFY(held);
        QVERIFY(f.subscriptions()->state().isLoading());
        // While the list is loading nothing counts as subscribed, even a show the coming reply
        // will contain.
        QVERIFY(!f.subscriptions()->isSubscribed(u"s1"_s));
        const QByteArray body = showsJson({u"s1"_s});
        // The announced length must match the body exactly, or the client would wait for more or
        // cut the JSON short.
        held->writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(body.size())}});
        held->write(body);
        held->close();
        QTRY_VERIFY(first->done && second->done);
        // Dereferenced twice: once for the outcome having a value, once for the load's own
        // optional, which is empty on failure.
        QCOMPARE(idsOf(**first->value), QStringList{u"s1"_s});
        QCOMPARE(idsOf(**second->value), QStringList{u"s1"_s});
        // Two callers, one request: the second joined the load already running.
        QCOMPARE(f.service.requests().size(), 1);

        // Once it has landed, the next call asks again.
        f.service.route("GET", u"/api/podcasts/subscriptions"_s, Peer::Reply::json(200, showsJson({u"s9"_s})));
        QCOMPARE(idsOf(*await(f.subscriptions()->load())), QStringList{u"s9"_s});
        QCOMPARE(f.service.requests().size(), 2);
    }

    void aFailedLoadIsTheState()
    {
        PodcastFixture f;
        f.signIn();
        // A good load comes first, so the failure below has a list to replace.
        await(f.subscriptions()->load());
        f.service.route("GET", u"/api/podcasts/subscriptions"_s, Peer::Reply::json(503, "{}"));
        QCOMPARE(await(f.subscriptions()->load()), std::nullopt);
        QVERIFY(f.subscriptions()->state().hasError());
        QCOMPARE(f.subscriptions()->state().errorMessage(), u"HTTP 503"_s);
        // s1 was in the earlier list; the error drops that list instead of answering from it.
        QVERIFY(!f.subscriptions()->isSubscribed(u"s1"_s));
    }

    void changesGoToTheServiceThenTheListReloads_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("request");
        QTest::newRow("subscribe") << u"subscribe"_s << u"POST /api/podcasts/subscriptions"_s;
        // The id used is "s 1", with a space, so the path shows that ids are percent-encoded:
        // "s%201".
        QTest::newRow("unsubscribe") << u"unsubscribe"_s << u"DELETE /api/podcasts/subscriptions/s%201"_s;
        QTest::newRow("add a feed") << u"add"_s << u"POST /api/podcasts/feeds"_s;
        QTest::newRow("import") << u"import"_s << u"POST /api/podcasts/import-opml"_s;
    }
    void changesGoToTheServiceThenTheListReloads()
    {
        QFETCH(QString, change);
        QFETCH(QString, request);
        PodcastFixture f;
        f.signIn();
        // The fallback answers the requests that have no route of their own. The reload of the
        // list still goes to the fixture's route and gets s1 and s2.
        f.service.fallback([](const Peer::Request &r) {
            if (r.path.endsWith(u"/feeds"))
                return Peer::Reply::json(200, sq("{'show_id':'s3','title':'Added'}"));
            if (r.path.endsWith(u"/import-opml"))
                return Peer::Reply::json(200, sq("{'added':2,'failed':0}"));
            return Peer::Reply::json(204, "");
        });
        // Filled for the two changes that return something: the title of the added show and the
        // number of imported feeds.
        QString result;
        if (change == u"subscribe")
            await(f.subscriptions()->subscribe(u"s 1"_s));
        else if (change == u"unsubscribe")
            await(f.subscriptions()->unsubscribe(u"s 1"_s));
        else if (change == u"add")
            result = await(f.subscriptions()->addFeed(u"https://h/f.xml"_s, u"index"_s)).title;
        else
            result = QString::number(await(f.subscriptions()->importOpml(u"<opml/>"_s)).value(u"added"_s).toInt());
        // The reload has landed when the change's call returns.
        QCOMPARE(f.sent(), (QStringList{request, u"GET /api/podcasts/subscriptions"_s}));
        // s2 comes from the reloaded list and was not part of the change, so the state is taken
        // from the service and not patched locally.
        QVERIFY(f.subscriptions()->isSubscribed(u"s2"_s));
        if (change == u"add")
            QCOMPARE(result, u"Added"_s);
        if (change == u"import")
            QCOMPARE(result, u"2"_s);

        // A refused change reaches the caller and reloads nothing.
        f.service.clearRequests();
        f.service.fallback([](const Peer::Request &) { return Peer::Reply::json(409, "{}"); });
        // The changes return different types, so their outcomes are held through the common base,
        // which is enough for `done` and the error message.
        std::shared_ptr<OutcomeBase> failed;
        if (change == u"subscribe")
            failed = start(f.subscriptions()->subscribe(u"s 1"_s));
        else if (change == u"unsubscribe")
            failed = start(f.subscriptions()->unsubscribe(u"s 1"_s));
        else if (change == u"add")
            failed = start(f.subscriptions()->addFeed(u"https://h/f.xml"_s));
        else
            failed = start(f.subscriptions()->importOpml(u"<opml/>"_s));
        QTRY_VERIFY(failed->done);
        QCOMPARE(failed->errorMessage(), u"HTTP 409"_s);
        // The refused request stands alone: a GET after it would mean that the list was reloaded
        // in spite of the failure.
        QCOMPARE(f.sent(), QStringList{request});
    }

    void discoveryNeedsThreeCharacters()
    {
        PodcastFixture f;
        f.service.route("GET", u"/api/podcasts/discover"_s, Peer::Reply::json(200, showsJson({u"d1"_s})));
        auto &search = f.registry->read(podcastSearchProvider.notifier());
        search.setState(u"ab"_s);
        // Two characters settle as an empty list without a request; the third one below is what
        // lets the search go out.
        QVERIFY(f.settled(podcastDiscoverProvider).valueOrNull()->isEmpty());
        QVERIFY(f.service.requests().isEmpty());

        search.setState(u"abc"_s);
        QCOMPARE(idsOf(*f.settled(podcastDiscoverProvider).valueOrNull()), QStringList{u"d1"_s});
        // The raw target is compared, so both the limit of 50 and the order of the parameters are
        // fixed here.
        QCOMPARE(f.sent(), QStringList{u"GET /api/podcasts/discover?limit=50&q=abc"_s});

        // A failed discovery is an empty section, not an error.
        f.service.route("GET", u"/api/podcasts/discover"_s, Peer::Reply::json(500, "{}"));
        // A changed term makes the provider ask again; with "abc" left in place the earlier result
        // would still stand.
        search.setState(u"abcd"_s);
        const auto failed = f.settled(podcastDiscoverProvider);
        QVERIFY(failed.hasValue());
        QVERIFY(failed.valueOrNull()->isEmpty());
    }

    void chartsFollowTheChosenCategory()
    {
        PodcastFixture f;
        f.service.route("GET", u"/api/podcasts/trending"_s, [](const Peer::Request &r) {
            // The answer depends on whether a category was sent at all, so the id alone tells
            // which chart was fetched.
            return Peer::Reply::json(200, showsJson({r.query.hasQueryItem(u"cat"_s) ? u"news1"_s : u"top1"_s}));
        });
        // Stays subscribed through the category changes, so one provider is seen to follow them.
        Subscription keep = f.registry->listen(podcastTrendingProvider, [](const auto &, const auto &) {});
        QTRY_VERIFY(f.registry->read(podcastTrendingProvider).hasValue());
        QCOMPARE(idsOf(*f.registry->read(podcastTrendingProvider).valueOrNull()), QStringList{u"top1"_s});
        f.registry->read(trendingCategoryProvider.notifier()).setState(u"News & Politics"_s);
        // Checked right after the change: the old chart must not pass as the settled result for
        // the new category.
        QVERIFY(f.registry->read(podcastTrendingProvider).isLoading());
        QTRY_VERIFY(f.registry->read(podcastTrendingProvider).hasValue());
        QCOMPARE(idsOf(*f.registry->read(podcastTrendingProvider).valueOrNull()), QStringList{u"news1"_s});
        // The ampersand has to go out as %26, or it would end the parameter and leave "News " as
        // the category.
        QCOMPARE(f.sent(), (QStringList{u"GET /api/podcasts/trending?limit=20"_s,
                                        u"GET /api/podcasts/trending?cat=News%20%26%20Politics&limit=20"_s}));

        // A dropped connection gives no HTTP status at all, and the chart must end up empty all
        // the same.
        f.service.route("GET", u"/api/podcasts/trending"_s, Peer::Reply::drop());
        f.registry->read(trendingCategoryProvider.notifier()).setState(std::nullopt);
        QTRY_VERIFY(!f.registry->read(podcastTrendingProvider).isLoading());
        QVERIFY(f.registry->read(podcastTrendingProvider).valueOrNull()->isEmpty());
    }

    void categoriesFailAsAnEmptyList()
    {
        PodcastFixture f;
        f.service.route("GET", u"/api/podcasts/categories"_s, Peer::Reply::json(500, "{}"));
        const auto categories = f.settled(podcastCategoriesProvider);
        // The failure is turned into data: hasValue() holds although the service answered 500.
        QVERIFY(categories.hasValue());
        QVERIFY(categories.valueOrNull()->isEmpty());
    }

    void progressIsEmptySignedOutAndKeyedByEpisode()
    {
        PodcastFixture f;
        f.service.route("GET", u"/api/podcasts/shows/s1/progress"_s,
                        Peer::Reply::json(200, sq("[{'episode_id':'e1','position_seconds':10},"
                                                   "{'episode_id':'e2','position_seconds':20},"
                                                   "{'episode_id':'e1','position_seconds':30,'completed':true}]")));
        // Signed out, the provider settles on an empty map by itself, which the empty request log
        // confirms.
        QVERIFY(f.settled(episodeProgressProvider(u"s1"_s)).valueOrNull()->isEmpty());
        QVERIFY(f.service.requests().isEmpty());

        f.signIn();
        const auto progress = f.settled(episodeProgressProvider(u"s1"_s));
        // Three entries make two keys, because e1 comes twice. The later one wins: position 30 and
        // completed, not position 10.
        QCOMPARE(progress.valueOrNull()->size(), 2);
        QCOMPARE(progress.valueOrNull()->value(u"e1"_s).position_seconds, 30);
        QVERIFY(progress.valueOrNull()->value(u"e1"_s).completed);
    }

    void aPreviewFailureIsItsError()
    {
        PodcastFixture f;
        f.service.route("GET", u"/api/podcasts/preview"_s, Peer::Reply::json(422, sq("{'error':'not a feed'}")));
        const auto preview = f.settled(podcastPreviewProvider(u"http://h/f.xml"_s));
        // Unlike discovery, charts and categories, a preview keeps its error, so that its caller
        // can tell a bad feed from an empty one. The message carries the HTTP status and not the
        // text in the body.
        QVERIFY(preview.hasError());
        QCOMPARE(preview.errorMessage(), u"HTTP 422"_s);
    }

    void catalogueListsArePagedAndStartOverTogether()
    {
        PodcastFixture f;
        f.service.route("GET", u"/api/podcasts/shows"_s, [](const Peer::Request &r) {
            QStringList ids;
            const int offset = r.query.queryItemValue(u"offset"_s).toInt();
            // The first page is full, 50 items for a limit of 50, so more may follow. The page at
            // offset 50 has 3 items, fewer than the limit, which ends the list at 53. Ids count on
            // from the offset, so the pages do not overlap.
            for (int i = 0; i < (offset == 0 ? 50 : 3); ++i)
                ids << QString::number(offset + i);
            return Peer::Reply::json(200, showsJson(ids));
        });
        // Each list collects its states as they are published, and the last entry is the current
        // one.
        QList<PagedState<Podcast>> all, jazz;
        Subscription a = f.registry->listen(podcastShowsProvider(QString()),
                                            [&](const auto &, const PagedState<Podcast> &s) { all << s; });
        Subscription b = f.registry->listen(podcastShowsProvider(u"jazz"_s),
                                            [&](const auto &, const PagedState<Podcast> &s) { jazz << s; });
        // The isEmpty() tests come first because last() must not be called on an empty list, and
        // nothing is recorded until a first change is published.
        QTRY_VERIFY(!all.isEmpty() && !all.last().isLoading && !jazz.isEmpty() && !jazz.last().isLoading);
        QCOMPARE(all.last().items.size(), 50);
        QVERIFY(all.last().hasMore);
        f.registry->read(podcastShowsProvider(QString()).notifier())->loadMore();
        QTRY_COMPARE(all.last().items.size(), 53);
        QVERIFY(!all.last().hasMore);
        // Each list pages by itself: loading more of the full list sends no request for jazz.
        QCOMPARE(f.sent(), (QStringList{u"GET /api/podcasts/shows?limit=50&offset=0"_s,
                                        u"GET /api/podcasts/shows?limit=50&offset=0&q=jazz"_s,
                                        u"GET /api/podcasts/shows?limit=50&offset=50"_s}));

        // After an addition every list starts over from its first page.
        f.service.clearRequests();
        invalidatePodcastShows(*f.registry);
        // Waits for the two first-page requests before looking at the states. Right after the
        // invalidation the last recorded states could still be the old ones, which are not loading
        // either.
        QTRY_COMPARE(f.service.requests().size(), 2);
        QTRY_VERIFY(!all.last().isLoading && !jazz.last().isLoading);
        // Back to 50 from 53, so the second page was dropped and not fetched again.
        QCOMPARE(all.last().items.size(), 50);
    }
};

// Providers, settings and HTTP need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestPodcastSubscriptions)
#include "tst_podcast_subscriptions.moc"
