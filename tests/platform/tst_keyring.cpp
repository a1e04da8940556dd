// The real Secret Service (gnome-keyring) on the test's private session bus. Its own program:
// libsecret remembers within a process that no service was there.
#include "async_test.h"
#include "core/scheduler.h"
#include "services/keychain_secure_storage.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

// Runs a keyring daemon for the length of the test, writes a secret through one storage object and
// reads and removes it through another.
class TestKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realKeyringKeepsSecretsAcrossInstances()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs gnome-keyring-daemon and a session bus");
        // In the foreground the daemon stays our child, so the test ends exactly the one it started.
        QProcess keyring;
        keyring.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                               QStringLiteral("--components=secrets")});
        QVERIFY(keyring.waitForStarted());
        // Declared after the process, so it runs before the process object is destroyed, and also
        // when a failed check leaves the test early. The daemon gets five seconds to end by itself
        // before it is killed.
        const auto endKeyring = qScopeGuard([&keyring] {
            keyring.terminate();
            if (!keyring.waitForFinished(5000)) {
                keyring.kill();
                keyring.waitForFinished();
            }
        });
        // With --unlock the daemon reads the password from its standard input; closing the channel
        // marks the end of it.
        keyring.write("test-password");
        keyring.closeWriteChannel();
        // A started process is not yet a reachable service. The first storage call has to wait for
        // the bus name, since a failed first look would be remembered.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.secrets")),
                                 15000);

        QtScheduler scheduler;
        {
            KeychainSecureStorage storage(scheduler, QStringLiteral("WavelornTest"), 10s);
            await(storage.write(QStringLiteral("vaultline-user"), QStringLiteral("{\"username\":\"ada\"}")));
            // A storage that had fallen back to memory would accept the write as well, so this
            // shows that the keyring took it.
            QVERIFY(!storage.isMemoryOnly());
        }
        // The first object is gone by now, so the value read here has to come from the keyring.
        KeychainSecureStorage again(scheduler, QStringLiteral("WavelornTest"), 10s);
        QCOMPARE(await(again.read(QStringLiteral("vaultline-user"))),
                 std::optional<QString>(QStringLiteral("{\"username\":\"ada\"}")));
        // A key that was never written, or has been removed, reads as no value and not as an
        // error.
        QCOMPARE(await(again.read(QStringLiteral("vaultline-absent"))), std::optional<QString>());
        await(again.remove(QStringLiteral("vaultline-user")));
        QCOMPARE(await(again.read(QStringLiteral("vaultline-user"))), std::optional<QString>());
        QVERIFY(!again.isMemoryOnly());
    }

};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
