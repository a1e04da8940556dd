/*
 * Checks how the account store loads at a start, how it judges and drops tokens, and what it
 * saves. Each test gets a new virtual clock, fake keychain and registry, with no preferences file
 * left from the test before. A second makeRegistry() over the same keychain and file plays the
 * next start of the app. The store's state changes at once but the user is saved asynchronously,
 * so tests compare state directly and wait with QTRY_ macros for the keychain.
 */
#include "account/account_providers.h"
#include "fake_secure_storage.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "services/settings_preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

const QString kBaseUrl = QStringLiteral("http://127.0.0.1:8787");

// Gives the expected side of a comparison the same optional type as the state's fields, with a
// null pointer for "no value".
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class TestAccountStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<VirtualScheduler> m_scheduler;
    // Shared with the registry, so a test can fill in values, make keys fail and read the list of
    // calls on the very object the store uses.
    std::shared_ptr<FakeSecureStorage> m_secure;
    std::unique_ptr<Registry> m_registry;

    QString prefsPath() const { return m_dir.filePath(QStringLiteral("prefs.conf")); }

    // A registry as at a start of the app, over the preferences file and the keychain of this test.
    std::unique_ptr<Registry> makeRegistry()
    {
        return std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(m_scheduler),
            serviceBaseUrlProvider.overrideWithValue(kBaseUrl),
            secureStorageProvider.overrideWithValue(m_secure),
            preferencesProvider.overrideWithValue(std::make_shared<SettingsPreferences>(prefsPath())),
        });
    }
    VaultlineNotifier *store(Registry &registry) { return registry.read(storeProvider.notifier()); }
    VaultlineNotifier *store() { return store(*m_registry); }

private Q_SLOTS:
    void init()
    {
        // remove() also returns false when there was no file, so the second condition lets the
        // first test through and stops only on a file that is still there.
        QVERIFY(QFile::remove(prefsPath()) || !QFile::exists(prefsPath()));
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_secure = std::make_shared<FakeSecureStorage>();
        m_registry = makeRegistry();
    }
    void cleanup()
    {
        // The registry goes before the fakes that its providers were given.
        m_registry.reset();
        m_secure.reset();
        m_scheduler.reset();
    }

    void hydrationLoadsUserAndSettings_data()
    {
        QTest::addColumn<QString>("storedUser"); // null: nothing stored
        QTest::addColumn<QString>("themeMode");  // null: no preference
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<ThemeMode>("expectedMode");
        const QStringList none;
        // A null string means the entry is absent; the "" in the expected columns is plain empty
        // text.
        const QString nothing;
        QTest::newRow("first start") << nothing << nothing << none << false << "" << "" << ThemeMode::System;
        QTest::newRow("stored user, dark")
            << R"({"username":"ann","user_id":"u1","email":"a@x"})" << "dark" << none << false << "ann" << "u1"
            << ThemeMode::Dark;
        QTest::newRow("light") << nothing << "light" << none << false << "" << "" << ThemeMode::Light;
        QTest::newRow("other case is system") << nothing << "Dark" << none << false << "" << "" << ThemeMode::System;
        QTest::newRow("unknown mode is system") << nothing << "sepia" << none << false << "" << "" << ThemeMode::System;
        // A user that cannot be decoded must not stop the rest: the user stays empty while the
        // dark theme still loads.
        QTest::newRow("undecodable user") << "{user" << "dark" << none << true << "" << "" << ThemeMode::Dark;
        QTest::newRow("user not an object") << "[1]" << nothing << none << true << "" << "" << ThemeMode::System;
        QTest::newRow("user field of the wrong type")
            << R"({"username":5,"user_id":"u1"})" << nothing << none << true << "" << "" << ThemeMode::System;
        // The stored user is valid here, but its read fails, so the expected name is empty and the
        // light theme still comes from the preferences.
        QTest::newRow("keychain read fails")
            << R"({"username":"ann"})" << "light" << QStringList{QStringLiteral("vaultline-user")} << true << ""
            << "" << ThemeMode::Light;
        // A failed delete of the obsolete entry gives no loadUser warning and does not keep the
        // user from loading.
        QTest::newRow("cards delete fails, user still loads")
            << R"({"username":"ann"})" << nothing << QStringList{QStringLiteral("vaultline-cards")} << false << "ann"
            << "" << ThemeMode::System;
    }
    void hydrationLoadsUserAndSettings()
    {
        QFETCH(QString, storedUser);
        QFETCH(QString, themeMode);
        QFETCH(QStringList, failing);
        QFETCH(bool, logged);
        QFETCH(QString, username);
        QFETCH(QString, userId);
        QFETCH(ThemeMode, expectedMode);
        if (!storedUser.isNull())
            m_secure->values.insert(QStringLiteral("vaultline-user"), storedUser);
        // Present in every row, as is the refresh token below: the first should be deleted, the
        // second should stay out of the state.
        m_secure->values.insert(QStringLiteral("vaultline-cards"), QStringLiteral("[]"));
        m_secure->values.insert(QStringLiteral("vaultline-refresh-token"), QStringLiteral(R"({"refreshToken":"r"})"));
        m_secure->failing = QSet<QString>(failing.begin(), failing.end());
        // QSettings objects on the same file share their data within a process, so the registry's
        // object, made in init(), sees this value too.
        if (!themeMode.isNull())
            SettingsPreferences(prefsPath()).setValue(QStringLiteral("themeMode"), themeMode);
        // An expected message that never arrives fails the test, so this also proves that the
        // warning is logged.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^hydrate: loadUser failed, using default \\(.+\\)$")));

        QVERIFY(!store()->state().hydrated);
        await(store()->hydrate());

        const VaultlineState state = store()->state();
        QVERIFY(state.hydrated);
        QCOMPARE(state.user.usernameText(), username);
        QCOMPARE(state.user.userIdText(), userId);
        QCOMPARE(state.user.isEmpty(), username.isEmpty());
        QCOMPARE(state.settings.themeMode, expectedMode);
        // No row stores a host, so the value has to come from the base URL given to the registry.
        QCOMPARE(state.settings.syncServerHost, kBaseUrl);
        QVERIFY2(!state.refreshToken && !state.accessToken, "tokens are not loaded at hydration");
        // The obsolete entry goes before the user is read.
        QCOMPARE(m_secure->calls.mid(0, 2),
                 (QStringList{QStringLiteral("remove vaultline-cards"), QStringLiteral("read vaultline-user")}));
        // The entry is left over only in the row where its delete was made to fail.
        QCOMPARE(m_secure->values.contains(QStringLiteral("vaultline-cards")), failing.contains(QStringLiteral("vaultline-cards")));
    }

    void hydrationKeepsTokensThatArrivedMeanwhile()
    {
        // Hydration begins by removing the obsolete entry, so holding removes stops it there. The
        // tokens set in that gap must survive when the rest of hydration updates the state.
        m_secure->holdRemoves = true;
        auto hydration = start(store()->hydrate());
        store()->setOidcTokens(QStringLiteral("a1"), std::nullopt, QStringLiteral("r1"));
        m_secure->releaseOne();
        QTRY_VERIFY(hydration->done);
        QVERIFY(store()->state().hydrated);
        QCOMPARE(store()->state().accessToken, opt("a1"));
        QCOMPARE(store()->state().refreshToken, opt("r1"));
    }

    void isOidcAuthenticated_data()
    {
        QTest::addColumn<QString>("accessToken"); // null: none
        QTest::addColumn<int>("expiresInMs");     // INT_MIN: no expiry
        QTest::addColumn<bool>("expected");
        QTest::newRow("no token") << QString() << INT_MIN << false;
        // An expiry in the future counts for nothing without a token.
        QTest::newRow("no token, future expiry") << QString() << 60000 << false;
        QTest::newRow("token, no expiry") << "a" << INT_MIN << true;
        QTest::newRow("expired one second ago") << "a" << -1000 << false;
        // The expiry moment itself is already too late: a token counts only while now is before
        // its expiry.
        QTest::newRow("expires right now") << "a" << 0 << false;
        QTest::newRow("expires in a second") << "a" << 1000 << true;
    }
    void isOidcAuthenticated()
    {
        QFETCH(QString, accessToken);
        QFETCH(int, expiresInMs);
        QFETCH(bool, expected);
        // The virtual clock stands still unless a test advances it, so the row with 0 ms meets the
        // expiry exactly.
        const QDateTime now = m_scheduler->clock().now();
        VaultlineState state;
        if (!accessToken.isNull())
            state.accessToken = accessToken;
        if (expiresInMs != INT_MIN)
            state.tokenExpiry = now.addMSecs(expiresInMs);
        QCOMPARE(state.isOidcAuthenticated(now), expected);
        QCOMPARE(state.isOidcAuthenticated(m_scheduler->clock()), expected);
    }

    // Nothing touches the store between the two checks. Moving the clock by the full 30 s is
    // enough, so the answer must be worked out from the clock at each call.
    void authenticationEndsWhenTheClockPassesTheExpiry()
    {
        const QDateTime expiry = m_scheduler->clock().now().addSecs(30);
        store()->setOidcTokens(QStringLiteral("a"), expiry, std::nullopt);
        QVERIFY(store()->isOidcAuthenticated());
        m_scheduler->advance(30s);
        QVERIFY(!store()->isOidcAuthenticated());
    }

    void tokensComeAndGo()
    {
        const QDateTime expiry = m_scheduler->clock().now().addSecs(300);
        QSignalSpy changes(store(), &NotifierBase::stateChanged);
        store()->setSignedOut();
        store()->setOidcTokens(QStringLiteral("a1"), expiry, QStringLiteral("r1"));
        QVERIFY2(!store()->state().signedOut, "new tokens end the signed-out state");

        // A refresh that brings no refresh token and no expiry keeps the old ones.
        store()->setOidcTokens(QStringLiteral("a2"), std::nullopt, std::nullopt);
        QCOMPARE(store()->state().accessToken, opt("a2"));
        QCOMPARE(store()->state().refreshToken, opt("r1"));
        QCOMPARE(store()->state().tokenExpiry, std::optional<QDateTime>(expiry));

        store()->clearOidcTokens();
        QVERIFY(!store()->state().accessToken && !store()->state().refreshToken && !store()->state().tokenExpiry);
        // One change each for signing out, the two sets of tokens and the clearing.
        QCOMPARE(changes.size(), 4);
        QVERIFY2(m_secure->calls.isEmpty(), "tokens never reach storage through the store");
    }

    // The second call leaves the state as it was, so listeners must hear nothing of it.
    void signingOutTwicePublishesOnce()
    {
        int published = 0;
        auto sub = m_registry->listen(storeProvider, [&](const auto &, const VaultlineState &) { ++published; });
        store()->setSignedOut();
        store()->setSignedOut();
        QCOMPARE(published, 1);
        QVERIFY(m_registry->read(storeProvider).signedOut);
    }

    void usersAreSavedAsTheyChange()
    {
        UserState user;
        user.username = QStringLiteral("ann");
        user.userId = QStringLiteral("u1");
        store()->setUser(user);
        QCOMPARE(store()->state().user, user);
        // The keys are in alphabetical order and the unset email is left out, so the whole text
        // can be compared.
        QTRY_COMPARE(m_secure->values.value(QStringLiteral("vaultline-user")), QStringLiteral(R"({"user_id":"u1","username":"ann"})"));

        store()->clearUser();
        QVERIFY(store()->state().user.isEmpty());
        // Clearing overwrites the entry with an empty object instead of deleting it.
        QTRY_COMPARE(m_secure->values.value(QStringLiteral("vaultline-user")), QStringLiteral("{}"));

        // The next start finds the user that was saved last.
        store()->setUser(user);
        // The second registry must not start before this save is done, or it could still read the
        // "{}" from the clearing.
        QTRY_VERIFY(m_secure->values.value(QStringLiteral("vaultline-user")).contains(QLatin1String("ann")));
        auto next = makeRegistry();
        await(store(*next)->hydrate());
        QCOMPARE(store(*next)->state().user, user);
    }

    void failedUserSaveIsOnlyLogged()
    {
        m_secure->failing.insert(QStringLiteral("vaultline-user"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^saving the user failed: ")));
        UserState user;
        user.username = QStringLiteral("ann");
        store()->setUser(user);
        QCOMPARE(store()->state().user, user);
        // Waits for the save to be tried, so that the expected warning falls within this test.
        QTRY_COMPARE(m_secure->calls.size(), 1);
    }

    void themeModePersistsAcrossStarts_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("dark") << ThemeMode::Dark << "dark";
        QTest::newRow("light") << ThemeMode::Light << "light";
        // The system mode is written out as a word and not stored as a missing key.
        QTest::newRow("back to system") << ThemeMode::System << "system";
    }
    void themeModePersistsAcrossStarts()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, stored);
        await(store()->hydrate());
        // Start from another mode so that every row is a change.
        store()->setThemeMode(mode == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark);
        QList<ThemeMode> seen;
        // Listening starts after the preparatory change, so the list should hold just the one
        // change under test.
        auto sub = m_registry->listen(themeModeProvider, [&](const auto &, const ThemeMode &next) { seen.append(next); });
        // Changes the store's state but not the theme, so a listener on the theme alone must not
        // be called.
        store()->setOidcTokens(QStringLiteral("a"), std::nullopt, std::nullopt); // not a theme change
        store()->setThemeMode(mode);
        QCOMPARE(seen, QList<ThemeMode>{mode});
        QCOMPARE(store()->state().settings, (SettingsState{kBaseUrl, mode}));

        const SettingsPreferences file(prefsPath());
        QCOMPARE(file.string(QStringLiteral("themeMode")), std::optional<QString>(stored));
        // A theme change saves the host along with it.
        QCOMPARE(file.string(QStringLiteral("syncServerHost")), std::optional<QString>(kBaseUrl));

        auto next = makeRegistry();
        await(store(*next)->hydrate());
        QCOMPARE(next->read(themeModeProvider), mode);
    }

    // Tokens live only in the store's memory, so a notifier built anew after a dependency changed
    // would sign the listener out. The same object must therefore remain, with its tokens.
    void storeSurvivesDependencyChanges()
    {
        store()->setOidcTokens(QStringLiteral("a"), std::nullopt, QStringLiteral("r"));
        VaultlineNotifier *before = store();
        m_registry->invalidate(preferencesProvider);
        m_registry->invalidate(secureStorageProvider);
        QCOMPARE(store(), before);
        QCOMPARE(store()->state().accessToken, opt("a"));
    }
};

QTEST_GUILESS_MAIN(TestAccountStore)
#include "tst_account_store.moc"
