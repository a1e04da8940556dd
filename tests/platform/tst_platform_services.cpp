/*
 * Tests the desktop services against real files and the environment of the test run: preferences
 * in a settings file, secrets without a keyring, refusal of links that are not web links, and the
 * table that registers the services. The preference tests reopen the same path with a second
 * instance to see what was really kept. Some tests rely on the runner's setup: a bus without a
 * Secret Service, its own home directory and XDG_CONFIG_HOME.
 */
#include "async_test.h"
#include "core/scheduler.h"
#include "platform_registration.h"
#include "services/desktop_services.h"
#include "services/keychain_secure_storage.h"
#include "services/settings_preferences.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Stops at the first match. Files that cannot be opened are passed over, so false speaks only for
// the readable ones.
bool anyFileContains(const QString &root, const QByteArray &needle)
{
    // Without the Hidden flag, dot files and directories such as .config would be left out of the
    // search.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

class TestPlatformServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preferencesKeepTypesAcrossInstances()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        {
            // The inner scope destroys this instance before the next one opens the path, so the
            // values must outlive the object that wrote them.
            SettingsPreferences prefs(path);
            prefs.setValue(QStringLiteral("playbackSpeed"), 1.25);
            prefs.setValue(QStringLiteral("themeMode"), QStringLiteral("dark"));
            prefs.setValue(QStringLiteral("remoteControl.enabled"), true);
            prefs.setValue(QStringLiteral("gone"), 1);
            prefs.remove(QStringLiteral("gone"));
        }
        SettingsPreferences again(path);
        QCOMPARE(again.number(QStringLiteral("playbackSpeed")), std::optional<double>(1.25));
        QCOMPARE(again.string(QStringLiteral("themeMode")), std::optional<QString>(QStringLiteral("dark")));
        QCOMPARE(again.boolean(QStringLiteral("remoteControl.enabled")), std::optional<bool>(true));
        QVERIFY(!again.value(QStringLiteral("gone")));
        // Text that is no number reads as absent, not as 0.
        QVERIFY(!again.number(QStringLiteral("themeMode")));
    }

    void damagedPreferencesFileStillWorks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text starts with a NUL byte, so its length comes from sizeof, less the terminator;
        // strlen would give 0.
        static const char garbage[] = "\x00\xff[[[garbage\nplaybackSpeed=fast\n=\n";
        file.write(garbage, sizeof garbage - 1);
        file.close();
        SettingsPreferences prefs(path);
        QVERIFY(!prefs.number(QStringLiteral("playbackSpeed")));
        prefs.setValue(QStringLiteral("playbackSpeed"), 2.0);
        // Read through a second instance while the first is still alive, so the new value must be
        // visible without destroying its writer.
        QCOMPARE(SettingsPreferences(path).number(QStringLiteral("playbackSpeed")), std::optional<double>(2.0));
    }

    void defaultPreferencesLiveUnderTheConfigHome()
    {
        SettingsPreferences prefs;
        // The comparison tells something only when the runner sets XDG_CONFIG_HOME.
        QVERIFY2(prefs.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")), qPrintable(prefs.fileName()));
    }

    void withoutAKeyringSecretsStayInMemoryOnly()
    {
        // The test bus has no Secret Service: every keyring call fails at once.
        QtScheduler scheduler;
        KeychainSecureStorage storage(scheduler, QStringLiteral("WavelornTest"));
        const QString secret = QStringLiteral("refresh-token-0f1e2d3c4b5a");
        await(storage.write(QStringLiteral("vaultline-refresh-token"), secret));
        // Asked only after a write has been awaited, when the keyring has had its chance to fail.
        QVERIFY(storage.isMemoryOnly());
        QCOMPARE(await(storage.read(QStringLiteral("vaultline-refresh-token"))), std::optional<QString>(secret));
        await(storage.remove(QStringLiteral("vaultline-refresh-token")));
        QCOMPARE(await(storage.read(QStringLiteral("vaultline-refresh-token"))), std::optional<QString>());
        // The first key was just removed, so the secret is stored again under another one; the
        // storage then holds it while the disk is searched.
        await(storage.write(QStringLiteral("vaultline-user"), secret));
        // Starts at the parent of the home directory to cover its siblings too. Each file is read
        // whole, so the runner's home should be a small one made for tests.
        QVERIFY(!anyFileContains(QDir::homePath() + QStringLiteral("/.."), secret.toUtf8()));
    }

    void urlLauncherOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("program") << "x-exec:/bin/sh";
        QTest::newRow("javascript") << "javascript:alert(1)";
    }
    void urlLauncherOpensOnlyWebLinks()
    {
        QFETCH(QString, url);
        DesktopUrlLauncher launcher;
        QVERIFY(!launcher.open(QUrl(url)));
    }

    void everyServiceHasARowInTheFixedOrder()
    {
        const auto &rows = platformRegistrations();
        // A new row means raising this count as well as numbering the row by its place, since
        // order runs from 1 without gaps.
        QCOMPARE(rows.size(), 18);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].order, i + 1);
            // Comparing the two tests with != demands exactly one of them: a row either installs a
            // service or gives the reason for having none.
            QVERIFY2((rows[i].install != nullptr) != (rows[i].noneBecause != nullptr), rows[i].service);
        }
        QtScheduler scheduler;
        PlatformServices services;
        registerPlatformServices(services, scheduler);
        QVERIFY(services.preferences && services.secureStorage && services.urlLauncher && services.crashReporter
                && services.clipboard);
        QVERIFY(services.createAudioEngine && services.localTimeZoneName && services.createMediaSession);
        QCOMPARE(services.packageInfo.appName, QStringLiteral("Wavelorn"));
        QVERIFY(!services.localTimeZoneName().isEmpty());
    }
};

QTEST_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
