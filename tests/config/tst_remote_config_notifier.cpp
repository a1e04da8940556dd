/*
 * Checks how the remote configuration notifier loads its cache, fetches over HTTP, saves what it
 * applied and feeds the providers derived from it. A scripted peer answers on a real socket while
 * time is virtual, so tests wait for network work with the QTRY macros and cross ttl or timeout
 * limits with advance(). init() makes a new scheduler, peer and preferences store before each test
 * or data row, and registry() wires them together on first use. A test that needs another app
 * version or store must therefore set it before its first call to registry() or notifier(), while
 * the peer's route can be replaced later. Results are read from the notifier's state, the cache
 * entries, the count of requests and the expected warnings.
 */
#include "async_test.h"
#include "config/config_providers.h"
#include "platform/platform_name.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "scripted_http_peer.h"
#include "services/settings_preferences.h"
#include "shell/lifecycle.h"
#include "shell/tuneloft_app.h"
#include "shell/tuneloft_bootstrap.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// JSON written with single quotes, so that fixtures read easily in C++ strings.
QByteArray j(const char *text)
{
    // Each single quote is turned into a double quote, so a fixture cannot contain an apostrophe
    // of its own.
    QByteArray json(text);
    return json.replace('\'', '"');
}

// Serves both for routing answers and for counting requests; a fetch to another path would not
// show up in fetches().
const QString kConfigPath = QStringLiteral("/api/config");
// What the service answers unless a test says otherwise: recordings off, a 10-minute ttl.
const QByteArray kServed = j("{'schemaVersion':1,'flags':{'recordings':false},'ttlSeconds':600}");
// What an earlier run left in the cache: podcasts off, the default 15-minute ttl.
const QByteArray kCached = j("{'schemaVersion':1,'flags':{'podcasts':false},'ttlSeconds':900}");

// A preferences store whose disk is gone.
class BrokenPreferences final : public Preferences
{
public:
    // Reads fail as well as writes, so both loading the cache and saving a fetched document meet
    // the error.
    std::optional<QVariant> value(const QString &) const override { throw AppError(QStringLiteral("disk gone")); }
    void setValue(const QString &, const QVariant &) override { throw AppError(QStringLiteral("disk gone")); }
    void remove(const QString &) override { throw AppError(QStringLiteral("disk gone")); }
};

// Holds the answer to one request until the test releases it.
struct HeldAnswer
{
    // Turns null if the writer is destroyed, so a test can tell both that the request has arrived
    // and that it can still be answered.
    QPointer<ResponseWriter> writer;
    Peer::Reply reply()
    {
        // The handler captures this object, so it must stay alive and in place for as long as a
        // request can reach the route.
        return Peer::Reply::streamed([this](ResponseWriter *w) { writer = w; });
    }
    void answer(const QByteArray &body)
    {
        // A failed check here returns from answer() only; the calling test carries on.
        QVERIFY(writer);
        // The length is sent up front and must match the body, so that the client can tell when
        // the answer is complete.
        writer->writeHead(200, HttpHeaders{{"Content-Type", "application/json"},
                                           {"Content-Length", QByteArray::number(body.size())}});
        writer->write(body);
        writer->close();
    }
};

// Must be called before the code that logs, because Qt Test fails the test if an announced message
// does not arrive afterwards. A text starting with '^' is taken as a regular expression. Any other
// text must match exactly, which lets "[remote-config] ..." be written without escaping its
// brackets.
void expectFailureLog(const QString &exact)
{
    if (exact.startsWith(QLatin1Char('^')))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(exact));
    else
        QTest::ignoreMessage(QtWarningMsg, exact.toUtf8().constData());
}

} // namespace

// One object serves the whole run, so whatever a test changes in these members is put back by
// init() and cleanup().
class TestRemoteConfigNotifier : public QObject
{
    Q_OBJECT

    std::shared_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    // May be replaced by a failing store or reset to null, but only before the registry is built,
    // since the override takes its own copy of the pointer.
    std::shared_ptr<Preferences> m_prefs;
    // Kept so that a test can open a second store on the same file and act as a later run of the
    // app.
    QString m_prefsFile;
    // Read once, when the registry is built; a later change takes effect only after m_registry is
    // reset.
    QString m_appVersion = QStringLiteral("1.4.0");
    std::unique_ptr<Registry> m_registry;

    // Builds the registry on first use rather than in init(), which leaves each test room to
    // change the version or the store first. The peer must already be started, because its base
    // URL is read here.
    Registry &registry()
    {
        if (!m_registry) {
            m_registry = std::make_unique<Registry>(std::vector<Override>{
                schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(m_scheduler)),
                preferencesProvider.overrideWithValue(m_prefs),
                serviceBaseUrlProvider.overrideWithValue(m_peer->baseUrl()),
                packageInfoProvider.overrideWithValue(
                    PackageInfo{QStringLiteral("Wavelorn"), m_appVersion, QStringLiteral("abc123"), QString()}),
            });
        }
        return *m_registry;
    }
    // Asks the registry each time instead of keeping the pointer, which would dangle after an
    // invalidate or a registry reset.
    RemoteConfigNotifier *notifier() { return registry().read(remoteConfigProvider.notifier()); }
    qint64 now() const { return m_scheduler->clock().nowMs(); }

    // Writes the two entries an earlier run would have left, and must come before the notifier's
    // init() to have an effect. An age of 900 stores a fetch time of now minus 900000 ms; without
    // an age no fetch time is written, which is a case of its own.
    void writeCache(const QByteArray &json, std::optional<qint64> ageSeconds)
    {
        m_prefs->setValue(RemoteConfigNotifier::kCacheKey, QString::fromUtf8(json));
        if (ageSeconds)
            m_prefs->setValue(RemoteConfigNotifier::kFetchedAtKey, now() - *ageSeconds * 1000);
    }
    std::optional<QString> cachedText() const { return m_prefs->string(RemoteConfigNotifier::kCacheKey); }
    // A missing entry gives nullopt rather than 0. The conversion works whether the store hands
    // back a number or its text.
    std::optional<qint64> cachedAt() const
    {
        auto v = m_prefs->value(RemoteConfigNotifier::kFetchedAtKey);
        return v ? std::optional<qint64>(v->toLongLong()) : std::nullopt;
    }
    // Counts what reached the peer, so requests resent by Qt are included.
    int fetches() const { return int(m_peer->requestsTo(kConfigPath).size()); }

    // Runs the task to its end over real sockets; virtual time stands still meanwhile.
    template<typename T>
    void finish(QCoro::Task<T> task)
    {
        // The outcome records completion and error separately, so a task that ends by throwing
        // fails the second check rather than timing out. A failed check leaves finish() only, not
        // the test that called it.
        auto outcome = start(std::move(task));
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->error);
    }

private Q_SLOTS:
    void init()
    {
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        // Started before any test can build the registry, which needs the peer's base URL.
        QVERIFY(m_peer->start());
        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, kServed));
        // Static, so the number keeps rising over the run and no two tests or data rows share a
        // file: the eight rows of the first test use settings-1.ini to settings-8.ini. Removing
        // the file clears what an earlier run of the program left under the same name.
        static int counter = 0;
        m_prefsFile = QDir::home().filePath(QStringLiteral("settings-%1.ini").arg(++counter));
        QFile::remove(m_prefsFile);
        m_prefs = std::make_shared<SettingsPreferences>(m_prefsFile);
        m_appVersion = QStringLiteral("1.4.0");
    }
    void cleanup()
    {
        // The registry goes first, because the notifier it owns works with the peer, the store and
        // the scheduler released after it.
        m_registry.reset();
        m_peer.reset();
        m_prefs.reset();
        m_scheduler.reset();
    }

    // The rows sit on both sides of the ttl: with 900 seconds, an age of 899 is still fresh and
    // 900 is already stale. The 120-second row would be fresh under the 900-second default, so it
    // shows that the cached document's own ttl decides.
    void initLoadsTheCacheThenRefreshesWhenStale_data()
    {
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<int>("ageSeconds"); // -1: no fetch time stored
        QTest::addColumn<bool>("fetchesOnStart");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no cache") << QByteArray() << -1 << true << QString();
        QTest::newRow("fresh cache") << kCached << 100 << false << QString();
        QTest::newRow("a second before the ttl") << kCached << 899 << false << QString();
        QTest::newRow("ttl reached") << kCached << 900 << true << QString();
        QTest::newRow("the cache's own ttl")
            << QByteArray(j("{'flags':{'podcasts':false},'ttlSeconds':120}")) << 120 << true << QString();
        QTest::newRow("no fetch time counts as fresh") << kCached << -1 << false << QString();
        // Only 10 seconds old, yet it is fetched again: a cache that cannot be read counts as no
        // cache, whatever its age.
        QTest::newRow("unreadable cache") << QByteArray("{\"flags\":") << 10 << true
                                          << "[remote-config] cache unreadable: config payload is not an object";
        QTest::newRow("cache of a list") << QByteArray("[1,2]") << 10 << true
                                         << "[remote-config] cache unreadable: config payload is not an object";
    }
    void initLoadsTheCacheThenRefreshesWhenStale()
    {
        QFETCH(QByteArray, cache);
        QFETCH(int, ageSeconds);
        QFETCH(bool, fetchesOnStart);
        QFETCH(QString, warning);
        // An empty text means that no entry is written at all, which is not the same as an entry
        // that cannot be read.
        if (!cache.isEmpty())
            writeCache(cache, ageSeconds < 0 ? std::nullopt : std::optional<qint64>(ageSeconds));
        if (!warning.isEmpty())
            expectFailureLog(warning);

        auto outcome = start(notifier()->init());
        if (!fetchesOnStart) {
            // Nothing to wait for: the cache is in force at once.
            QVERIFY(outcome->done);
            QVERIFY(!notifier()->state().flag(QStringLiteral("podcasts")));
            // A flag the document does not mention reads as on; the cache names only podcasts, so
            // recordings stays true.
            QVERIFY(notifier()->state().flag(QStringLiteral("recordings")));
            // Without a stored time the cache counts as fetched now, so its ttl starts to run from
            // this start.
            QCOMPARE(notifier()->state().fetchedAt->toMSecsSinceEpoch(),
                     ageSeconds < 0 ? now() : now() - ageSeconds * 1000);
            // Gives a request sent by mistake time to reach the peer; counting at once could miss
            // it.
            QTest::qWait(20);
            QCOMPARE(fetches(), 0);
            return;
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(fetches(), 1);
        const RemoteConfig &state = notifier()->state();
        // In the stale rows the cache had podcasts off. The served document does not name
        // podcasts, so finding it on shows that a fetch replaces the old configuration instead of
        // merging into it.
        QVERIFY(state.flag(QStringLiteral("podcasts")));
        QVERIFY(!state.flag(QStringLiteral("recordings")));
        QCOMPARE(state.ttl, Duration(600s));
        // The applied document is what the next start finds.
        QCOMPARE(cachedAt(), std::optional<qint64>(now()));
        // Also guards the dereference below.
        QVERIFY(cachedText());
        // Reads the stored text back the way the service's answer is parsed. The fetch time is
        // passed in separately because it lives in its own entry, and the comparison covers it
        // too.
        const auto reloaded = RemoteConfig::fromJson(ConfigApi::parsePayload(cachedText()->toUtf8()),
                                                     QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC));
        QCOMPARE(reloaded, std::optional<RemoteConfig>(state));
    }

    void requestCarriesVersionAndPlatformWithoutSession()
    {
        finish(notifier()->refresh());
        QCOMPARE(fetches(), 1);
        const Peer::Request request = m_peer->requestsTo(kConfigPath).first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/api/config"));
        QCOMPARE(request.headers.value("X-App-Version"), std::optional<QByteArray>("1.4.0"));
        QCOMPARE(request.headers.value("X-App-Platform"), std::optional<QByteArray>(runningPlatformName().toUtf8()));
        // The header check above would hold for any name the function returned; this one pins the
        // value that is sent.
        QCOMPARE(runningPlatformName(), QStringLiteral("linux"));
        QCOMPARE(request.headers.value("Accept"), std::optional<QByteArray>("application/json"));
        QVERIFY(!request.headers.contains("Authorization"));
    }

    void unknownAppVersionFetchesNothing()
    {
        // Must precede the first notifier() call, as the registry takes the version only once.
        m_appVersion.clear();
        finish(notifier()->init());
        QTest::qWait(20);
        QCOMPARE(fetches(), 0);
        QCOMPARE(notifier()->state(), RemoteConfig{});
    }

    void startUpFetchesAndResumeRefetchesOnlyAfterTheTtl()
    {
        TuneloftBootstrap().start(registry());
        // There is no task to await here, so the test polls. The request is counted before its
        // answer is applied, hence the second wait for the fetch time.
        QTRY_COMPARE(fetches(), 1);
        QTRY_VERIFY(notifier()->state().fetchedAt.has_value());

        TuneloftApp app(registry(), *m_scheduler);
        LifecycleObserver lifecycle(registry());
        // Passes through suspension each time, so every call is a full trip to the background and
        // back.
        auto resume = [&]() {
            lifecycle.apply(Qt::ApplicationSuspended);
            lifecycle.apply(Qt::ApplicationActive);
        };
        resume();
        // The served ttl is 600 seconds: resuming at 0 and 599 seconds fetches nothing, and one
        // more second reaches the limit.
        m_scheduler->advance(599s);
        resume();
        QTest::qWait(50);
        QCOMPARE(fetches(), 1);

        m_scheduler->advance(1s);
        resume();
        QTRY_COMPARE(fetches(), 2);
        // The fetch time is already set from the first fetch, so waiting for it would prove
        // nothing. The end of the refresh is what shows that the second answer was applied.
        QTRY_VERIFY(!notifier()->isRefreshing());
        QCOMPARE(notifier()->state().fetchedAt->toMSecsSinceEpoch(), now());
    }

    void concurrentRefreshesShareOneFetch()
    {
        HeldAnswer held;
        m_peer->route("GET", kConfigPath, held.reply());
        auto first = start(notifier()->refresh());
        auto second = start(notifier()->refresh());
        // Nothing has been fetched yet, so this call needs a fetch as well and has to join the one
        // in flight.
        auto onResume = start(notifier()->refreshIfStale());
        QTRY_COMPARE(fetches(), 1);
        QTRY_VERIFY(held.writer);
        QVERIFY(notifier()->isRefreshing());
        // Leaves time for a second or third request to show up before the count is taken again.
        QTest::qWait(50);
        QCOMPARE(fetches(), 1);
        QVERIFY(!first->done && !second->done && !onResume->done);

        held.answer(kServed);
        QTRY_VERIFY(first->done && second->done && onResume->done);
        QCOMPARE(fetches(), 1);
        QVERIFY(!notifier()->state().flag(QStringLiteral("recordings")));

        // The flight has landed: the next refresh fetches again.
        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, kCached));
        // Virtual time has not moved since the last answer, so this also shows that refresh()
        // ignores the ttl, unlike refreshIfStale().
        finish(notifier()->refresh());
        QCOMPARE(fetches(), 2);
        QVERIFY(!notifier()->state().flag(QStringLiteral("podcasts")));
    }

    void failedFetchKeepsTheConfigInForce_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("log");
        const QString failed = QStringLiteral("[remote-config] fetch failed, keeping current: ");
        // The body is a readable object, so only the status can cause the rejection.
        QTest::newRow("server error") << 500 << QByteArray("{}") << false << failed + QStringLiteral("HTTP 500");
        QTest::newRow("not found") << 404 << QByteArray("nope") << false << failed + QStringLiteral("HTTP 404");
        QTest::newRow("list body") << 200 << QByteArray("[]") << false
                                   << failed + QStringLiteral("config payload is not an object");
        QTest::newRow("html body") << 200 << QByteArray("<html>oops</html>") << false
                                   << failed + QStringLiteral("config payload is not an object");
        // Both flags differ from the cached configuration, so applying even one of them would show
        // in the state. The message has no "fetch failed" prefix because the answer arrived and
        // was turned down for its schema.
        QTest::newRow("schema 2") << 200 << QByteArray(j("{'schemaVersion':2,'flags':{'podcasts':true,'recordings':false}}"))
                                  << false << QStringLiteral("[remote-config] newer schema than this build; ignoring");
        // Matched by pattern, since the wording of the network error comes from outside the
        // notifier. Status and body are not used when the connection is dropped.
        QTest::newRow("connection dropped") << 0 << QByteArray() << true
                                            << QStringLiteral("^\\[remote-config\\] fetch failed, keeping current: .+");
    }
    void failedFetchKeepsTheConfigInForce()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, log);
        // At 100 of 900 seconds the cache is fresh, so init() sends nothing and the later count
        // covers the refresh alone.
        writeCache(kCached, 100);
        finish(notifier()->init());
        const RemoteConfig before = notifier()->state();
        QVERIFY(!before.flag(QStringLiteral("podcasts")));
        const auto cacheBefore = cachedText();
        const auto cachedAtBefore = cachedAt();

        m_peer->route("GET", kConfigPath, drop ? Peer::Reply::drop() : Peer::Reply::text(status, body, "application/json"));
        // Moves the clock away from the saved time, so a failed fetch that wrote a new fetch time
        // would be caught below.
        m_scheduler->advance(1h);
        expectFailureLog(log);
        finish(notifier()->refresh());
        // Qt resends a GET once when the connection closes without an answer.
        QCOMPARE(fetches(), drop ? 2 : 1);
        QCOMPARE(notifier()->state(), before);
        QCOMPARE(cachedText(), cacheBefore);
        QCOMPARE(cachedAt(), cachedAtBefore);
        QVERIFY(!notifier()->isRefreshing());
    }

    void stalledFetchGivesUpAfterTenSeconds()
    {
        m_peer->route("GET", kConfigPath, Peer::Reply::stall());
        auto outcome = start(notifier()->refresh());
        // The request has to be under way before the clock moves, otherwise the advance could pass
        // before the time limit starts to run.
        QTRY_COMPARE(fetches(), 1);
        // One millisecond short of the limit: 9999 ms must leave the fetch pending, and the 1 ms
        // below completes the 10000.
        m_scheduler->advance(9999ms);
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        QVERIFY(notifier()->isRefreshing());

        // Announced only now, so a warning logged before the limit would not count.
        expectFailureLog(QStringLiteral("^\\[remote-config\\] fetch failed, keeping current: .+"));
        m_scheduler->advance(1ms);
        QTRY_VERIFY(outcome->done);
        // A timeout is logged and the task still ends normally; callers of refresh() get no
        // exception.
        QVERIFY(!outcome->error);
        QCOMPARE(notifier()->state(), RemoteConfig{});
        QVERIFY(!cachedText());
    }

    void notifierGoneBeforeTheAnswerSavesNothing()
    {
        HeldAnswer held;
        m_peer->route("GET", kConfigPath, held.reply());
        auto outcome = start(notifier()->refresh());
        // Makes sure the request is in flight, so that the notifier disappears between question
        // and answer.
        QTRY_VERIFY(held.writer);
        registry().invalidate(remoteConfigProvider);
        QTest::qWait(10); // the disposed notifier is deleted once the loop runs
        // answer() first checks that the writer still exists, so the connection has to outlive the
        // disposed notifier for this late answer to be sent.
        held.answer(kServed);
        // The caller's task must still finish, even though the notifier it was started on is gone.
        QTRY_VERIFY(outcome->done);
        QTest::qWait(20);
        QVERIFY(!cachedText());
        // This reads a new notifier, which has neither a cache nor a fetch behind it and so holds
        // the defaults.
        QCOMPARE(notifier()->state(), RemoteConfig{});
    }

    void brokenPreferencesNeverBreakTheConfig()
    {
        m_prefs = std::make_shared<BrokenPreferences>();
        // The two warnings follow the path through init(): reading the cache throws and is logged,
        // the fetch goes ahead as if there were no cache, and then saving its result throws and is
        // logged as a failed fetch.
        expectFailureLog(QStringLiteral("[remote-config] cache unreadable: disk gone"));
        expectFailureLog(QStringLiteral("[remote-config] fetch failed, keeping current: disk gone"));
        finish(notifier()->init());
        // Applied before the save failed: the listener still gets the new configuration.
        QVERIFY(!notifier()->state().flag(QStringLiteral("recordings")));
        // A version that cannot be remembered is answered with no; a yes would come back on every
        // start.
        QVERIFY(!notifier()->shouldNudge(QStringLiteral("2.0")));
    }

    void withoutAPreferencesStoreNothingIsCached()
    {
        m_prefs.reset();
        // Turns every warning into a failure: having no store is a normal setup and must stay
        // silent, unlike a store that throws.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        finish(notifier()->init());
        QVERIFY(!notifier()->state().flag(QStringLiteral("recordings")));
        QVERIFY(!notifier()->shouldNudge(QStringLiteral("2.0")));
    }

    void shouldNudgeOncePerVersion()
    {
        // Only the last version is remembered, not a list. The calls for 1.5, 1.5, 1.6 and 1.5
        // therefore answer yes, no, yes and yes, because 1.6 has overwritten 1.5 by the time it
        // returns.
        QVERIFY(notifier()->shouldNudge(QStringLiteral("1.5")));
        QVERIFY(!notifier()->shouldNudge(QStringLiteral("1.5")));
        QVERIFY(notifier()->shouldNudge(QStringLiteral("1.6")));
        QVERIFY(notifier()->shouldNudge(QStringLiteral("1.5")));
        QCOMPARE(m_prefs->string(RemoteConfigNotifier::kNudgedVersionKey), std::optional<QString>(QStringLiteral("1.5")));

        // Remembered across runs.
        m_registry.reset();
        m_prefs = std::make_shared<SettingsPreferences>(m_prefsFile);
        QVERIFY(!notifier()->shouldNudge(QStringLiteral("1.5")));

        // Built directly, since the registry of this test already holds a store. Even a version
        // that was never seen gets no when there is nowhere to record it.
        RemoteConfigNotifier withoutStore(RemoteConfigNotifier::Dependencies{m_scheduler, nullptr, {}, {}, {}});
        QVERIFY(!withoutStore.shouldNudge(QStringLiteral("1.5")));
    }

    // Versions compare part by part as numbers: 1.9 is below 1.10 because 9 is less than 10,
    // though as text it would sort after it. Missing parts count as zero, so 2.0 meets a minimum
    // of 2.0.0.
    void updateSeverityFollowsGateAndAppVersion_data()
    {
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QByteArray>("gate");
        QTest::addColumn<UpdateSeverity>("severity");
        QTest::newRow("below minimum") << "1.9.9" << QByteArray(j("{'minimum':'2.0'}")) << UpdateSeverity::Required;
        QTest::newRow("below recommended") << "1.9" << QByteArray(j("{'recommended':'1.10'}"))
                                           << UpdateSeverity::Recommended;
        QTest::newRow("at the minimum") << "2.0" << QByteArray(j("{'minimum':'2.0.0','recommended':'1.0'}"))
                                        << UpdateSeverity::None;
        QTest::newRow("version unknown") << "" << QByteArray(j("{'minimum':'99'}")) << UpdateSeverity::None;
    }
    void updateSeverityFollowsGateAndAppVersion()
    {
        QFETCH(QString, appVersion);
        QFETCH(QByteArray, gate);
        QFETCH(UpdateSeverity, severity);
        m_appVersion = appVersion;
        // The gate already has double quotes and is spliced in as the value of 'version', giving
        // for example {"version":{"minimum":"2.0"}}.
        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, j("{'version':") + gate + "}"));
        // Before any fetch there is no gate, so nothing is asked of the user. This read also
        // builds the registry, which is why the version is set above.
        QCOMPARE(registry().read(updateSeverityProvider), UpdateSeverity::None);
        finish(notifier()->refresh());
        if (appVersion.isEmpty()) {
            QCOMPARE(fetches(), 0);
            // No fetch without a version; even a cached gate cannot block an unknown version.
            writeCache(j("{'version':") + gate + "}", 10);
            // The first notifier was created before the cache was written; a new registry gives a
            // new one that loads it through init().
            m_registry.reset();
            finish(notifier()->init());
        }
        QCOMPARE(registry().read(updateSeverityProvider), severity);
    }

    void checkAgainLiftsARequiredUpdate()
    {
        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, j("{'version':{'minimum':'2.0'}}")));
        QList<UpdateSeverity> seen;
        auto subscription = registry().listen(updateSeverityProvider, [&](const auto &, const UpdateSeverity &next) {
            seen << next;
        });
        finish(notifier()->init());
        QCOMPARE(registry().read(updateSeverityProvider), UpdateSeverity::Required);

        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, j("{'version':{'minimum':'1.0'}}")));
        // Runs at the same virtual moment as the first fetch, so a required update can be lifted
        // without waiting for the ttl.
        finish(notifier()->refresh());
        QCOMPARE(registry().read(updateSeverityProvider), UpdateSeverity::None);
        // The listener hears changes only: the initial None is not reported, and each of the two
        // documents adds one entry.
        QCOMPARE(seen, (QList<UpdateSeverity>{UpdateSeverity::Required, UpdateSeverity::None}));
    }

    void derivedProvidersChangeOnlyWithTheirPart()
    {
        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, j("{'flags':{'recordings':false},"
            "'copy':{'about.notice':'Beta'},'theme':{'tokens':{'accent':'#112233'}},'nav':{'homeTabs':['browse']}}")));
        int podcastsChanges = 0, recordingsChanges = 0, tokenChanges = 0;
        auto podcasts = registry().listen(flagProvider(QStringLiteral("podcasts")),
                                          [&](const auto &, const bool &) { ++podcastsChanges; });
        auto recordings = registry().listen(flagProvider(QStringLiteral("recordings")),
                                            [&](const auto &, const bool &) { ++recordingsChanges; });
        auto tokens = registry().listen(neuTokensProvider, [&](const auto &, const NeuTokens &) { ++tokenChanges; });
        // This key has no built-in text and is empty until a document supplies one. The tagline
        // checked below has one and keeps it, as the document does not mention it.
        QCOMPARE(registry().read(copyProvider(QStringLiteral("about.notice"))), QString());

        finish(notifier()->refresh());
        QCOMPARE(registry().read(flagProvider(QStringLiteral("recordings"))), false);
        QCOMPARE(registry().read(flagProvider(QStringLiteral("podcasts"))), true);
        QCOMPARE(registry().read(copyProvider(QStringLiteral("about.notice"))), QStringLiteral("Beta"));
        QCOMPARE(registry().read(copyProvider(QStringLiteral("about.tagline"))),
                 QStringLiteral("An audio player with a focus on internet radio."));
        QCOMPARE(registry().read(navConfigProvider).homeTabs, QStringList{QStringLiteral("browse")});
        // Starts from the default tokens and changes the accent alone, so the comparison also
        // shows that tokens missing from the document keep their defaults. The colour #112233
        // becomes fully opaque, 0xFF112233.
        NeuTokens expected;
        expected.accent = QColor::fromRgba(0xFF112233);
        QCOMPARE(registry().read(neuTokensProvider), expected);
        QCOMPARE(recordingsChanges, 1);
        QCOMPARE(tokenChanges, 1);

        // A new document that only turns recordings back on touches nothing else.
        m_peer->route("GET", kConfigPath, Peer::Reply::json(200, j("{'copy':{'about.notice':'Beta'},"
            "'theme':{'tokens':{'accent':'#112233'}},'nav':{'homeTabs':['browse']},'ttlSeconds':300}")));
        finish(notifier()->refresh());
        // The second document has no flags, so recordings falls back to on, its second change.
        // Podcasts was on throughout, and the tokens are equal to the earlier ones, so their
        // listeners stay quiet although the ttl and the document as a whole are new.
        QCOMPARE(recordingsChanges, 2);
        QCOMPARE(podcastsChanges, 0);
        QCOMPARE(tokenChanges, 1);
    }
};

// Runs on a QCoreApplication without a display, which is enough because the lifecycle states are
// passed in by hand. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestRemoteConfigNotifier)
#include "tst_remote_config_notifier.moc"
