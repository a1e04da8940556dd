/*
 * Tests how session credentials and the device identity are stored, through a Registry whose
 * scheduler, secure storage and preferences are replaced. The secure storage is a fake whose
 * contents, call log and failures the tests set or read directly, while preferences go to a real
 * file in a temporary folder. Building a second registry over the same storage and file plays the
 * part of an app restart.
 */
#include "account/account_providers.h"
#include "fake_secure_storage.h"
#include "async_test.h"
#include "platform/platform_name.h"
#include "core/core_providers.h"
#include "core/virtual_time.h"
#include "platform/platform_providers.h"
#include "services/settings_preferences.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QTest>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// The keys clearAll() must delete, in exactly this order. The stored user is not among them,
// because clearAll() has to leave it alone.
const QStringList kCredentialKeys{
    QStringLiteral("vaultline-passphrase"),
    QStringLiteral("vaultline-refresh-token"),
    QStringLiteral("vaultline-device-key"),
    QStringLiteral("vaultline-device-wrapped-master"),
    QStringLiteral("vaultline-auth-in-progress"),
};

// Builds the call log the fake storage should show after removing these keys, one "remove <key>"
// entry for each.
QStringList removesOf(const QStringList &keys)
{
    QStringList calls;
    for (const QString &key : keys)
        calls.append(QStringLiteral("remove ") + key);
    return calls;
}

} // namespace

class TestSessionCredentials : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the registry, so a test can move time or look into the storage behind the
    // service's back. Both survive a new makeRegistry().
    std::shared_ptr<VirtualScheduler> m_scheduler;
    std::shared_ptr<FakeSecureStorage> m_secure;
    std::unique_ptr<Registry> m_registry;

    QString prefsPath() const { return m_dir.filePath(QStringLiteral("prefs.conf")); }
    // Every call opens the same preferences file again, but reuses the current scheduler and fake
    // storage.
    std::unique_ptr<Registry> makeRegistry()
    {
        return std::make_unique<Registry>(std::vector<Override>{
            schedulerProvider.overrideWithValue(m_scheduler),
            secureStorageProvider.overrideWithValue(m_secure),
            preferencesProvider.overrideWithValue(std::make_shared<SettingsPreferences>(prefsPath())),
        });
    }
    // Looks in whichever registry is current, so calls after a restart reach the new one.
    SessionCredentialsService &credentials() { return *m_registry->read(sessionCredentialsProvider); }

private Q_SLOTS:
    void init()
    {
        // The folder lasts for the whole test run, so without this a device id from one test would
        // turn up in the next.
        QFile::remove(prefsPath());
        m_scheduler = std::make_shared<VirtualScheduler>();
        m_secure = std::make_shared<FakeSecureStorage>();
        m_registry = makeRegistry();
    }
    void cleanup()
    {
        // The registry goes first because it uses the other two.
        m_registry.reset();
        m_secure.reset();
        m_scheduler.reset();
    }

    void deviceIdIsMadeOnceAndKept()
    {
        const DeviceIdentity first = await(m_registry->future(deviceIdentityProvider));
        const QUuid uuid(first.id);
        // 32 hex digits and 4 hyphens. Reading the id as a UUID and writing it back must give the
        // same text, which rules out braces, capitals and malformed ids.
        QCOMPARE(first.id.size(), 36);
        QCOMPARE(uuid.toString(QUuid::WithoutBraces), first.id);
        QCOMPARE(uuid.version(), QUuid::Random);
        QCOMPARE(first.name, thisDeviceName());

        // A restart and a sign-out keep it.
        await(credentials().clearAll());
        m_registry = makeRegistry();
        // clearAll() empties secure storage only; the id lives in preferences and has to survive
        // both that and the new registry.
        QCOMPARE(await(m_registry->future(deviceIdentityProvider)), first);

        // Only losing the preferences makes a new one.
        m_registry.reset();
        // Deleted while no registry is alive, so no open settings object can write the old id
        // back.
        QVERIFY(QFile::remove(prefsPath()));
        m_registry = makeRegistry();
        const DeviceIdentity fresh = await(m_registry->future(deviceIdentityProvider));
        QVERIFY(fresh.id != first.id);
        // Read through a separate settings object, to show that the new id was really saved and
        // under which key.
        QCOMPARE(SettingsPreferences(prefsPath()).string(QStringLiteral("device_id")), std::optional<QString>(fresh.id));
    }

    void deviceIdNeedsPreferences()
    {
        // With nowhere to keep an id the provider must fail; a made-up one would change at each
        // start.
        Registry registry({preferencesProvider.overrideWithValue(nullptr)});
        QVERIFY_THROWS_EXCEPTION(AppError, await(registry.future(deviceIdentityProvider)));
        // The error also stays in the provider's state, for readers that do not await it.
        QVERIFY(registry.read(deviceIdentityProvider).hasError());
    }

    void refreshTokenRoundTrip()
    {
        // Nothing stored yet is an empty result, not an error.
        QCOMPARE(await(credentials().loadRefreshToken()), std::optional<QString>());
        await(credentials().storeRefreshToken(QStringLiteral("r-1")));
        // Compared as parsed JSON, so the order of the fields does not matter but an extra field
        // fails the test. Virtual time stands still between the store and the check, so the times
        // match exactly.
        const QJsonObject stored =
            QJsonDocument::fromJson(m_secure->values.value(QStringLiteral("vaultline-refresh-token")).toUtf8()).object();
        QCOMPARE(stored, (QJsonObject{{QStringLiteral("refreshToken"), QStringLiteral("r-1")},
                                      {QStringLiteral("storedAt"), m_scheduler->clock().nowMs()}}));
        QCOMPARE(await(credentials().loadRefreshToken()), std::optional<QString>(QStringLiteral("r-1")));

        // A later token replaces it, with its own time.
        m_scheduler->advance(90s);
        await(credentials().storeRefreshToken(QStringLiteral("r-2")));
        QCOMPARE(await(credentials().loadRefreshToken()), std::optional<QString>(QStringLiteral("r-2")));
        // The clock now reads 90000 ms more than for r-1, so a kept old time would not match.
        QVERIFY(m_secure->values.value(QStringLiteral("vaultline-refresh-token")).contains(QString::number(m_scheduler->clock().nowMs())));
    }

    void damagedStoredTokenIsDroppedAsNone_data()
    {
        // One row for each level of damage: not JSON at all, JSON but no object, an object without
        // the field, and the field with the wrong type.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "secret-abc";
        QTest::newRow("a list") << R"(["secret-abc"])";
        QTest::newRow("no refreshToken") << R"({"token":"secret-abc","storedAt":1})";
        QTest::newRow("refreshToken not a text") << R"({"refreshToken":12345,"storedAt":1})";
    }
    void damagedStoredTokenIsDroppedAsNone()
    {
        QFETCH(QString, stored);
        m_secure->values.insert(QStringLiteral("vaultline-refresh-token"), stored);
        // The test fails if this warning does not come. The whole text has to match, so a warning
        // that quoted the stored value would not count.
        QTest::ignoreMessage(QtWarningMsg, "the stored refresh token was unreadable and has been removed");
        QCOMPARE(await(credentials().loadRefreshToken()), std::optional<QString>());
        // The bad value must be gone from storage, not merely skipped.
        QVERIFY(!m_secure->values.contains(QStringLiteral("vaultline-refresh-token")));
        // Once removed it is simply absent: no second line.
        QCOMPARE(await(credentials().loadRefreshToken()), std::optional<QString>());
    }

    void keychainFailuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failingKey");
        // Clearing is tried with the first and the last key, so an error at either end of the
        // sequence has to surface.
        QTest::newRow("store") << "store" << "vaultline-refresh-token";
        QTest::newRow("load") << "load" << "vaultline-refresh-token";
        QTest::newRow("clear, first key") << "clear" << "vaultline-passphrase";
        QTest::newRow("clear, last key") << "clear" << "vaultline-auth-in-progress";
    }
    void keychainFailuresReachTheCaller()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failingKey);
        m_secure->failing.insert(failingKey);
        // Loading returns a value while the other two return nothing, so a small coroutine wraps
        // it to give all three one type. The service is passed as a parameter and not captured:
        // the lambda object dies at the end of this statement, and captures would die with it,
        // while parameters live on in the coroutine.
        QCoro::Task<> task = operation == QLatin1String("store") ? credentials().storeRefreshToken(QStringLiteral("r"))
                             : operation == QLatin1String("load")
                                 ? [](SessionCredentialsService &c) -> QCoro::Task<> { co_await c.loadRefreshToken(); }(credentials())
                                 : credentials().clearAll();
        try {
            await(std::move(task));
            QFAIL("the failure must reach the caller");
        } catch (const AppError &error) {
            // The message names the failing key, which shows that the storage's own error arrives
            // unchanged.
            QCOMPARE(error.message(), QStringLiteral("keychain refused ") + failingKey);
        }
    }

    void clearAllDeletesEveryKeyInOrderOneAtATime()
    {
        // Some written, some never: every one is deleted all the same.
        m_secure->values.insert(QStringLiteral("vaultline-refresh-token"), QStringLiteral("{}"));
        m_secure->values.insert(QStringLiteral("vaultline-device-key"), QStringLiteral("k"));
        // Not a credential key; it has to be the one entry left at the end.
        m_secure->values.insert(QStringLiteral("vaultline-user"), QStringLiteral("{}"));
        // Each removal now waits for releaseOne(), which lets the loop look at the state between
        // two deletions.
        m_secure->holdRemoves = true;
        auto clearing = start(credentials().clearAll());
        for (int i = 0; i < kCredentialKeys.size(); ++i) {
            // Before the first release the log holds just the first removal, before the second
            // release two, and so on. Deletions started together would show all five on the first
            // pass. The exact match also rules out a read to check whether a key exists.
            QCOMPARE(m_secure->calls, removesOf(kCredentialKeys.mid(0, i + 1)));
            QVERIFY(!clearing->done);
            m_secure->releaseOne();
        }
        // The last release may finish the task only after the event loop has run, hence the
        // waiting form of the check.
        QTRY_VERIFY(clearing->done);
        QVERIFY(!clearing->error);
        QCOMPARE(m_secure->calls, removesOf(kCredentialKeys));
        QCOMPARE(m_secure->values.keys(), QStringList{QStringLiteral("vaultline-user")});
    }

    void withoutSecureStorageEveryOperationFails()
    {
        Registry registry({schedulerProvider.overrideWithValue(m_scheduler), secureStorageProvider.overrideWithValue(nullptr)});
        auto service = registry.read(sessionCredentialsProvider);
        // Each operation has to throw; a clearAll() that quietly succeeded would suggest that
        // secrets were deleted.
        QVERIFY_THROWS_EXCEPTION(AppError, await(service->storeRefreshToken(QStringLiteral("r"))));
        QVERIFY_THROWS_EXCEPTION(AppError, await(service->loadRefreshToken()));
        QVERIFY_THROWS_EXCEPTION(AppError, await(service->clearAll()));
    }

    void secretsNeverReachPreferencesOrLogs()
    {
        // Static because a Qt message handler is a plain function, so the lambda below cannot
        // capture a local list.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { messages.append(text); });
        {
            VaultlineNotifier *store = m_registry->read(storeProvider.notifier());
            // Every planted value contains the word "secret", so one search covers them all.
            store->setOidcTokens(QStringLiteral("secret-access"), std::nullopt, QStringLiteral("secret-refresh"));
            await(credentials().storeRefreshToken(QStringLiteral("secret-refresh")));
            await(store->hydrate());
            store->setThemeMode(ThemeMode::Dark);
            // Not JSON, so loading takes the path that warns and removes; that warning must not
            // quote the value.
            m_secure->values.insert(QStringLiteral("vaultline-refresh-token"), QStringLiteral("secret-refresh"));
            QCOMPARE(await(credentials().loadRefreshToken()), std::optional<QString>());
            // The same for the stored user: hydrating has to log that it cannot be decoded without
            // repeating it.
            m_secure->values.insert(QStringLiteral("vaultline-user"), QStringLiteral("secret-user"));
            await(store->hydrate());
        }
        // Put back before the checks, so that their own output is not swallowed.
        qInstallMessageHandler(previous);
        // Without this, an empty list would let the loop below pass without checking anything.
        QVERIFY2(!messages.isEmpty(), "the undecodable user is logged");
        for (const QString &message : std::as_const(messages))
            QVERIFY2(!message.contains(QLatin1String("secret")), qPrintable(message));
        QFile prefs(prefsPath());
        // The file has to exist by now, or the search for secrets would prove nothing.
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QVERIFY(!prefs.readAll().contains("secret"));
    }
};

// Runs with a core application only: the event loop is there for the coroutines, but no display is
// needed.
QTEST_GUILESS_MAIN(TestSessionCredentials)
#include "tst_session_credentials.moc"
