// The real Secret Service (gnome-keyring) on the test's private session bus. Its own program:
// libsecret remembers within a process that no service was there.
#include "async_test.h"
#include "core/scheduler.h"
#include "services/keychain_secure_storage.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

using namespace wavelorn;
using namespace wavelorn::testing;

class TestKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realKeyringKeepsSecretsAcrossInstances()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs gnome-keyring-daemon and a session bus");
        QProcess keyring;
        keyring.start(daemon, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        QVERIFY(keyring.waitForStarted());
        keyring.write("test-password");
        keyring.closeWriteChannel();
        QVERIFY(keyring.waitForFinished(15000)); // it forks; the daemon stays on our private bus

        QtScheduler scheduler;
        {
            KeychainSecureStorage storage(scheduler, QStringLiteral("WavelornTest"), 10s);
            await(storage.write(QStringLiteral("vaultline-user"), QStringLiteral("{\"username\":\"ada\"}")));
            QVERIFY(!storage.isMemoryOnly());
        }
        KeychainSecureStorage again(scheduler, QStringLiteral("WavelornTest"), 10s);
        QCOMPARE(await(again.read(QStringLiteral("vaultline-user"))),
                 std::optional<QString>(QStringLiteral("{\"username\":\"ada\"}")));
        QCOMPARE(await(again.read(QStringLiteral("vaultline-absent"))), std::optional<QString>());
        await(again.remove(QStringLiteral("vaultline-user")));
        QCOMPARE(await(again.read(QStringLiteral("vaultline-user"))), std::optional<QString>());
        QVERIFY(!again.isMemoryOnly());
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-u"), QString::number(getuid()),
                                                    QStringLiteral("-f"), QStringLiteral("gnome-keyring-daemon.*--components=secrets")});
    }

};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
