/*
 * Exercises the application shell from outside: when token refreshes fire, how start-up steps run,
 * how command lines parse, and how sign-in and the session banner follow the state around them.
 * The app and the lifecycle observer are given the same registry and no pointer to each other, so
 * a state applied to the observer reaches the app through it. Two kinds of time are in play:
 * planned refreshes move only when a test advances the virtual scheduler, while HTTP exchanges
 * need the real event loop and are awaited with QTRY macros. The silent sign-in tests build the
 * fixture first, then the app and observer on its registry, and only then hydrate the store.
 */
#include "auth_fixture.h"
#include "core/deferred.h"
#include "core/errors.h"
#include "core/virtual_time.h"
#include "shell/app_root_model.h"
#include "shell/command_line.h"
#include "shell/lifecycle.h"
#include "shell/proactive_refresh.h"
#include "shell/tuneloft_app.h"
#include "shell/tuneloft_bootstrap.h"

#include <QSignalSpy>
#include <QTest>

#include "scripted_http_peer.h"

using namespace wavelorn;
using namespace wavelorn::testing;

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows pair the time left until expiry with the delay expected before the refresh, which is
    // the time left minus 60 s but at least 5 s. With 64 s left the subtraction gives 4 s, so the
    // floor applies; 65 s lands exactly on the floor; 66 s gives 6 s and is the first row above
    // it. An expiry 30 s in the past would give -90 s and still waits 5 s.
    void proactiveRefreshIsPlannedAMinuteAhead_data()
    {
        QTest::addColumn<qint64>("expiresInMs");
        QTest::addColumn<qint64>("firesInMs");
        QTest::newRow("10 min ahead") << qint64(600'000) << qint64(540'000);
        QTest::newRow("64 s ahead") << qint64(64'000) << qint64(5'000);
        QTest::newRow("65 s ahead") << qint64(65'000) << qint64(5'000);
        QTest::newRow("66 s ahead") << qint64(66'000) << qint64(6'000);
        QTest::newRow("already passed") << qint64(-30'000) << qint64(5'000);
    }
    void proactiveRefreshIsPlannedAMinuteAhead()
    {
        QFETCH(qint64, expiresInMs);
        QFETCH(qint64, firesInMs);
        VirtualScheduler scheduler;
        int refreshes = 0;
        ProactiveRefresh refresh(scheduler, [&]() -> QCoro::Task<bool> {
            ++refreshes;
            co_return true;
        });
        const qint64 now = scheduler.clock().nowMs();
        refresh.schedule(QDateTime::fromMSecsSinceEpoch(now + expiresInMs, Qt::UTC));
        QCOMPARE(refresh.dueAtMs(), std::optional<qint64>(now + firesInMs));
        // Stopping 1 ms short and then taking that last millisecond pins the firing time exactly:
        // a refresh that came early would already show in the first count.
        scheduler.advance(Duration(firesInMs - 1));
        QCOMPARE(refreshes, 0);
        scheduler.advance(1ms);
        QCOMPARE(refreshes, 1);
        // Firing uses up the plan. A new one needs another call to schedule, which this callback
        // doesn't make.
        QVERIFY(!refresh.isPending());
    }

    // A leftover plan would show up in the count. The first expiry would fire at 540 s and the
    // second fires at 60 s, so one refresh after 60 s shows the second took effect. The hour at
    // the end passes 540 s as well as the due time of the third plan, so a count still at 1 means
    // that neither survived.
    void newExpiryReplacesThePlanAndNoneCancelsIt()
    {
        VirtualScheduler scheduler;
        int refreshes = 0;
        ProactiveRefresh refresh(scheduler, [&]() -> QCoro::Task<bool> {
            ++refreshes;
            co_return true;
        });
        const qint64 now = scheduler.clock().nowMs();
        refresh.schedule(QDateTime::fromMSecsSinceEpoch(now + 600'000, Qt::UTC));
        refresh.schedule(QDateTime::fromMSecsSinceEpoch(now + 120'000, Qt::UTC));
        scheduler.advance(60s);
        QCOMPARE(refreshes, 1);
        refresh.schedule(QDateTime::fromMSecsSinceEpoch(scheduler.clock().nowMs() + 600'000, Qt::UTC));
        refresh.schedule(std::nullopt);
        QVERIFY(!refresh.isPending());
        scheduler.advance(1h);
        QCOMPARE(refreshes, 1);
    }

    void failedProactiveRefreshIsOnlyLogged()
    {
        VirtualScheduler scheduler;
        ProactiveRefresh refresh(scheduler, []() -> QCoro::Task<bool> {
            throw AppError(QStringLiteral("Token refresh failed: invalid_grant"));
            // Never reached, but a co_return makes this lambda a coroutine. Without it the lambda
            // would be a plain function that throws in its caller, instead of a task that fails
            // when awaited.
            co_return false;
        });
        // An expiry equal to the current time falls under the 5 s minimum, which is why advancing
        // 5 s below is enough to fire it.
        refresh.schedule(QDateTime::fromMSecsSinceEpoch(scheduler.clock().nowMs(), Qt::UTC));
        // Has to be registered before the clock moves, because the warning is printed during the
        // advance. Qt Test also fails the test if the message never arrives, so this line is the
        // actual check.
        QTest::ignoreMessage(QtWarningMsg, "Proactive token refresh failed: Token refresh failed: invalid_grant");
        scheduler.advance(5s);
    }

    void lifecycleChangesReachTheApp()
    {
        VirtualScheduler scheduler;
        Registry registry;
        TuneloftApp app(registry, scheduler);
        LifecycleObserver observer(registry);
        QStringList events;
        connect(&app, &TuneloftApp::foregroundChanged, this,
                [&](bool fg) { events << (fg ? QStringLiteral("foreground") : QStringLiteral("background")); });
        connect(&app, &TuneloftApp::resumed, this, [&]() { events << QStringLiteral("resumed"); });

        // Inactive alone must not count as leaving the foreground, so no event is expected until
        // the app is suspended.
        observer.apply(Qt::ApplicationInactive);
        QCOMPARE(events, QStringList());
        observer.apply(Qt::ApplicationSuspended);
        QCOMPARE(events, QStringList{QStringLiteral("background")});
        observer.apply(Qt::ApplicationActive);
        // Coming back gives two events in a fixed order, foreground before resumed. The extra
        // parentheses keep the preprocessor from splitting the braced list at its commas into
        // further macro arguments.
        QCOMPARE(events, (QStringList{QStringLiteral("background"), QStringLiteral("foreground"), QStringLiteral("resumed")}));
        observer.apply(Qt::ApplicationHidden);
        QCOMPARE(events.last(), QStringLiteral("background"));
        QCOMPARE(registry.read(appLifecycleProvider), AppLifecycleState::Hidden);
    }

    // Three steps cover the three ways a step can go: hydrate suspends, library throws, config
    // runs straight through. Config must start and finish although the step before it failed and
    // the first is still waiting.
    void startupStepsStartInOrderWithoutWaiting()
    {
        Registry registry;
        QStringList started, finished;
        Deferred<void> slow;
        auto step = [&](const QString &name, bool fail, bool wait) {
            // The parameters of step are captured by value because they are gone once it returns,
            // while the lists and slow are shared by reference. The captures live in the closure
            // and not in the coroutine frame, so the closure must still exist when hydrate resumes
            // and reads its name.
            return StartupStep{name, [&, name, fail, wait](Registry &) -> QCoro::Task<> {
                                   started << name;
                                   if (wait) {
                                       // The copy stands for the same pending result as slow:
                                       // resolving slow below is what resumes this await.
                                       Deferred<void> s = slow;
                                       co_await s;
                                   }
                                   if (fail)
                                       throw AppError(QStringLiteral("no store"));
                                   finished << name;
                               }};
        };
        TuneloftBootstrap bootstrap({step(QStringLiteral("hydrate"), false, true), step(QStringLiteral("library"), true, false),
                                     step(QStringLiteral("config"), false, false)});
        QTest::ignoreMessage(QtWarningMsg, "start-up step library failed: no store");
        bootstrap.start(registry);
        QCOMPARE(started, (QStringList{QStringLiteral("hydrate"), QStringLiteral("library"), QStringLiteral("config")}));
        QCOMPARE(finished, QStringList{QStringLiteral("config")});
        // Hydrate is expected to resume inside this call, since the next check runs without a turn
        // of the event loop.
        slow.resolve();
        QCOMPARE(finished, (QStringList{QStringLiteral("config"), QStringLiteral("hydrate")}));
    }

    // A row either expects a service address and no output, or the start of an output text; in the
    // second case the service column is not compared. Output doesn't imply failure: version and
    // help print and exit with 0, while refused options print and exit with 2.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("outputStart");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("defaults") << QStringList() << QStringLiteral("http://127.0.0.1:8787") << QString() << 0;
        QTest::newRow("service") << QStringList{QStringLiteral("--service"), QStringLiteral("https://radio.example")}
                                 << QStringLiteral("https://radio.example") << QString() << 0;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << QString() << QStringLiteral("Wavelorn ") << 0;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QString() << QStringLiteral("Usage:") << 0;
        QTest::newRow("not a web address") << QStringList{QStringLiteral("--service"), QStringLiteral("file:///etc")}
                                           << QString() << QStringLiteral("wavelorn: --service needs") << 2;
        QTest::newRow("identity not a web address")
            << QStringList{QStringLiteral("--identity"), QStringLiteral("javascript:x")} << QString()
            << QStringLiteral("wavelorn: --identity needs") << 2;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << QString()
                                        << QStringLiteral("Unknown option") << 2;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, service);
        QFETCH(QString, outputStart);
        QFETCH(int, exitCode);
        // The parser expects the program name first, as in argv, so the rows can list just the
        // options.
        arguments.prepend(QStringLiteral("wavelorn"));
        const CommandLine parsed = parseCommandLine(arguments);
        QCOMPARE(parsed.exitCode, exitCode);
        if (outputStart.isEmpty()) {
            QVERIFY(!parsed.output);
            QCOMPARE(parsed.serviceBaseUrl, service);
        } else {
            QVERIFY(parsed.output);
            // Safe to dereference here because a failed QVERIFY returns from the test function.
            // The full text is printed on a mismatch, as only its beginning is compared.
            QVERIFY2(parsed.output->startsWith(outputStart), qPrintable(*parsed.output));
        }
    }

    // The networks come as one argument, split at the comma with the space after it dropped.
    // Without the option the list is empty.
    void speakerNetworksFromTheCommandLine()
    {
        const CommandLine parsed = parseCommandLine(
            {QStringLiteral("wavelorn"), QStringLiteral("--speakers"), QStringLiteral("127.0.0.0/30, 10.1.2.0/24")});
        QCOMPARE(parsed.speakerNetworks, (QStringList{QStringLiteral("127.0.0.0/30"), QStringLiteral("10.1.2.0/24")}));
        QVERIFY(parseCommandLine({QStringLiteral("wavelorn")}).speakerNetworks.isEmpty());
    }

    void versionLineHasVersionBuildAndDate()
    {
        // The build part takes at least seven lowercase hex digits, optionally followed by -dirty,
        // so both 3fa9c1e and 3fa9c1e-dirty match. The anchors reject extra text on either side.
        static const QRegularExpression pattern(
            QStringLiteral("^Wavelorn \\d+\\.\\d+\\.\\d+ \\(build [0-9a-f]{7,}(-dirty)? \u00b7 \\d{4}-\\d{2}-\\d{2}\\)$"));
        QVERIFY2(pattern.match(versionLine()).hasMatch(), qPrintable(versionLine()));
    }

    void silentSignInFollowsTheStoreAndPlansTheProactiveRefresh()
    {
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("POST", QStringLiteral("/oauth/v2/token"),
                   ScriptedHttpPeer::Reply::json(200, R"({"access_token":"at-2","refresh_token":"rt-2","expires_in":600})"));
        // Registration answers 409 here, and the sign-in is still expected to end with an access
        // token.
        peer.route("POST", QStringLiteral("/api/register-oidc"), ScriptedHttpPeer::Reply::json(409, "{}"));
        AuthFixture f;
        f.secure->values.insert(QStringLiteral("vaultline-refresh-token"), QStringLiteral(R"({"refreshToken":"rt-1","storedAt":1})"));
        f.build(peer.baseUrl(), peer.baseUrl());
        TuneloftApp app(*f.registry, *f.scheduler);
        LifecycleObserver observer(*f.registry);

        // Not before the store is hydrated, and then after the current turn of the event loop.
        QTest::qWait(20);
        QCOMPARE(peer.requests().size(), 0);
        await(f.store().hydrate());
        QCOMPARE(peer.requests().size(), 0);
        QTRY_COMPARE(f.state().accessToken, std::optional<QString>(QStringLiteral("at-2")));
        QTRY_VERIFY(!app.isAutoLoginRunning());
        // A function and not a stored number, because QTRY_COMPARE evaluates its expression again
        // on each poll.
        const auto grants = [&peer]() { return peer.requestsTo(QStringLiteral("/oauth/v2/token")).size(); };
        QCOMPARE(grants(), 1);

        // The new expiry plans the refresh a minute ahead of it, which refreshes again.
        QCOMPARE(app.proactiveRefresh().dueAtMs(), std::optional<qint64>(f.scheduler->clock().nowMs() + 540'000));
        observer.apply(Qt::ApplicationActive); // authenticated: nothing to do
        // Virtual time stands still while the QTRY checks wait for the network, which is why due
        // times can be compared to the millisecond.
        f.scheduler->advance(540s);
        QTRY_COMPARE(grants(), 2);
        // The peer repeats its 600 s lifetime, so the next plan is 540 s from the advanced clock:
        // the refresh keeps renewing itself.
        QTRY_COMPARE(app.proactiveRefresh().dueAtMs(), std::optional<qint64>(f.scheduler->clock().nowMs() + 540'000));
    }

    void resumingRetriesSilentSignInOnce()
    {
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        peer.route("POST", QStringLiteral("/oauth/v2/token"),
                   ScriptedHttpPeer::Reply::json(200, R"({"access_token":"at-2","refresh_token":"rt-2"})"));
        peer.route("POST", QStringLiteral("/api/register-oidc"), ScriptedHttpPeer::Reply::json(409, "{}"));
        AuthFixture f;
        f.build(peer.baseUrl(), peer.baseUrl());
        TuneloftApp app(*f.registry, *f.scheduler);
        LifecycleObserver observer(*f.registry);
        // At start nothing is stored yet: the silent sign-in finds no refresh token.
        await(f.store().hydrate());
        // Wait for the start-up attempt to have read the storage. If the token were inserted
        // earlier, that attempt could find it, and the test would pass without the resume doing
        // anything.
        QTRY_VERIFY(f.secure->calls.contains(QStringLiteral("read vaultline-refresh-token")));
        QTRY_VERIFY(!app.isAutoLoginRunning());

        // Put straight into the map, past write(), so that the token appears without the app being
        // told.
        f.secure->values.insert(QStringLiteral("vaultline-refresh-token"), QStringLiteral(R"({"refreshToken":"rt-1","storedAt":1})"));
        observer.apply(Qt::ApplicationSuspended);
        observer.apply(Qt::ApplicationActive);
        // The second round follows with no wait in between, so it arrives before the test has seen
        // the first sign-in end. It must not send a second token request.
        observer.apply(Qt::ApplicationSuspended);
        observer.apply(Qt::ApplicationActive);
        QTRY_COMPARE(f.state().accessToken, std::optional<QString>(QStringLiteral("at-2")));
        QTRY_VERIFY(!app.isAutoLoginRunning());
        QCOMPARE(peer.requestsTo(QStringLiteral("/oauth/v2/token")).size(), 1);
    }

    void aUserWhoSignedOutIsNeverSignedInSilently()
    {
        ScriptedHttpPeer peer;
        QVERIFY(peer.start());
        AuthFixture f;
        f.secure->values.insert(QStringLiteral("vaultline-refresh-token"), QStringLiteral(R"({"refreshToken":"rt-1","storedAt":1})"));
        f.build(peer.baseUrl(), peer.baseUrl());
        // Signed out before the app exists and before hydration, with a refresh token still in
        // storage: the stored token alone must not be enough to sign in.
        f.store().setSignedOut();
        TuneloftApp app(*f.registry, *f.scheduler);
        LifecycleObserver observer(*f.registry);
        await(f.store().hydrate());
        observer.apply(Qt::ApplicationSuspended);
        observer.apply(Qt::ApplicationActive);
        // A request that should not happen can't be polled for, so the event loop gets a fixed 20
        // ms in which a stray one would show. It covers both chances to sign in, hydration and the
        // resume.
        QTest::qWait(20);
        QVERIFY(peer.requestsTo(QStringLiteral("/oauth/v2/token")).isEmpty());
        QVERIFY(!app.isAutoLoginRunning());
    }

    void anExpiredSessionShowsOneBannerUntilItRecovers()
    {
        AuthFixture f;
        f.build(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9"));
        AppRootModel app;
        app.bindTo(*f.registry);
        // Attached after binding, so signals from the initial state are not counted.
        QSignalSpy changes(&app, &AppRootModel::sessionBannerVisibleChanged);
        f.setSessionExpired(true);
        // Repeating the same state must not signal again, hence the single change below.
        f.setSessionExpired(true);
        QVERIFY(app.sessionBannerVisible());
        QCOMPARE(changes.size(), 1);
        app.dismissSessionBanner();
        QVERIFY(!app.sessionBannerVisible());
        // Dismissing hides the banner for the current expiry only. The session has to recover and
        // expire again before it comes back.
        f.setSessionExpired(false);
        f.setSessionExpired(true);
        QVERIFY(app.sessionBannerVisible());
        f.setSessionExpired(false);
        QVERIFY(!app.sessionBannerVisible());
    }
};

// Runs the private slots on a QCoreApplication, so no display is needed. The moc include below is
// required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
