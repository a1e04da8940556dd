/*
 * Drives the account side of the interface: drawer entries, settings across a sign-out, the theme
 * choice, the about page and the feedback form. A typical test prepares the scripted service or
 * configuration, loads one screen, acts on items by object name, and compares the shown text or
 * what the fixture's launcher, secure storage and service recorded. Each test that needs a fixture
 * builds its own, so settings and sign-in do not carry over. The one thing shared is m_messages,
 * through which the feedback test collects what noteMessage receives.
 */
#include "account/account_providers.h"
#include "account/drawer_model.h"
#include "config_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Hands fixed tokens to the store in place of a real sign-in, then settles so that what depends on
// them is up to date before a screen loads.
void signIn(UiFixture &f)
{
    f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("access"), std::nullopt, QStringLiteral("refresh"));
    f.ui->settle();
}

// A missing item gives a marker such as "<missing aboutVersion>", so a comparison fails with the
// item's name instead of crashing on null.
QString text(UiFixture &f, const char *name)
{
    QQuickItem *item = f.ui->item(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

} // namespace

class TestAccountUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawerEntries_data()
    {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<bool>("podcasts");
        QTest::addColumn<QStringList>("shown");
        const QString r = QStringLiteral("radio"), p = QStringLiteral("podcasts"), s = QStringLiteral("settings"),
                      a = QStringLiteral("about");
        // The podcasts flag is on here but the entry is not configured, and it must not appear:
        // the flag can only let a configured entry through, never add one. The next row shows the
        // other half, where r, p, s, a with the flag off becomes r, s, a.
        QTest::newRow("configured order") << QStringList{a, r} << true << QStringList{a, r};
        QTest::newRow("podcasts flag off") << QStringList{r, p, s, a} << false << QStringList{r, s, a};
        QTest::newRow("podcasts flag on") << QStringList{r, p, s, a} << true << QStringList{r, p, s, a};
    }
    void drawerEntries()
    {
        QFETCH(QStringList, configured);
        QFETCH(bool, podcasts);
        QFETCH(QStringList, shown);
        QStringList ids;
        // Qualified because the plain name would find this class's own test slot.
        for (const DrawerEntry &e : wavelorn::drawerEntries(configured, podcasts))
            ids << e.id;
        QCOMPARE(ids, shown);
    }

    void settingsSwitchToTheSignedOutTextOnSignOut()
    {
        UiFixture f;
        signIn(f);
        QVERIFY(f.ui->load(QStringLiteral("SettingsScreen")));
        QVERIFY(QmlHarness::isShown(f.ui->item(QStringLiteral("changePassword"))));
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("settingsSignedOut"))));

        QVERIFY(f.ui->click(QStringLiteral("changePassword")));
        // value() returns an empty URL when nothing was opened, so the comparison fails cleanly
        // where an index would be out of range. The second click is expected at position 1, which
        // makes the order of the two clicks matter.
        QCOMPARE(f.launcher->opened.value(0).path(), QStringLiteral("/ui/console/users/me/password"));
        QVERIFY(f.ui->click(QStringLiteral("securitySettings")));
        QCOMPARE(f.launcher->opened.value(1).query(), QStringLiteral("id=security"));

        QMetaObject::invokeMethod(f.ui->singleton("Account"), "logout");
        QTRY_VERIFY(QmlHarness::isShown(f.ui->item(QStringLiteral("settingsSignedOut"))));
        QCOMPARE(text(f, "settingsSignedOut"), QStringLiteral("Log in to manage your account."));
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("changePassword"))));
        // The storage records its calls as text, so a removal reads "remove " plus the key. The
        // order of removals does not matter, and a failure prints the key that was left behind.
        for (const char *key : {"vaultline-passphrase", "vaultline-refresh-token", "vaultline-device-key",
                                "vaultline-device-wrapped-master", "vaultline-auth-in-progress"})
            QVERIFY2(f.secureStorage->calls.contains(QStringLiteral("remove ") + QString::fromLatin1(key)), key);
    }

    void darkPersistsAcrossARestart()
    {
        // Outlives the fixture below, so the copied preferences are still there when they are
        // reopened.
        QTemporaryDir keep;
        const QString prefsFile = keep.filePath(QStringLiteral("prefs.conf"));
        {
            UiFixture f;
            // QFile::copy does not overwrite, so the target must not exist.
            QFile::remove(prefsFile);
            QVERIFY(f.ui->load(QStringLiteral("SettingsScreen")));
            // Emits the button's signal directly, with no need for the button to be within reach
            // of a mouse click.
            QVERIFY(QMetaObject::invokeMethod(f.ui->find(QStringLiteral("themeMode_2")), "clicked"));
            QCOMPARE(f.registry->read(themeModeProvider), SettingsState::ThemeMode::Dark);
            // Copied while the fixture is alive. The reopened preferences share no memory with it,
            // so "dark" can only have come from the file.
            QVERIFY(QFile::copy(f.dir.filePath(QStringLiteral("prefs.conf")), prefsFile));
        }
        // A new run reads the same preferences file.
        SettingsPreferences reopened(prefsFile);
        QCOMPARE(reopened.string(QStringLiteral("themeMode")), std::optional<QString>(QStringLiteral("dark")));
    }

    void aboutShowsTaglineAndOnlyARealNotice()
    {
        UiFixture f;
        // The notice is three spaces: text made of blanks alone must count as no notice and stay
        // hidden.
        serveConfig(f, "{'schemaVersion':1,'copy':{'about.notice':'   '}}");
        QVERIFY(f.ui->load(QStringLiteral("AboutScreen")));
        QTRY_VERIFY(QmlHarness::isShown(f.ui->item(QStringLiteral("aboutVersion"))));
        QCOMPARE(text(f, "aboutVersion"), QStringLiteral("Version 0.1.0"));
        QCOMPARE(text(f, "aboutTagline"), QStringLiteral("An audio player with a focus on internet radio."));
        QVERIFY(!QmlHarness::isShown(f.ui->item(QStringLiteral("aboutNotice"))));
    }

    void feedbackSendsTrimmedTextAndReportsTheOutcome_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("notice");
        // Refused before anything is sent, hence 0 requests; the 201 in this row is never used.
        QTest::newRow("blank") << QStringLiteral("   ") << QString() << 201 << 0 << QStringLiteral("Please enter a message.");
        QTest::newRow("sent") << QStringLiteral(" Great app ") << QString() << 201 << 1 << QStringLiteral("Thanks for your feedback!");
        // Success is 201 alone, so even a 200 with a valid body must show the failure text.
        QTest::newRow("200 is a failure") << QStringLiteral("Hi") << QStringLiteral("a@b.c") << 200 << 1
                                          << QStringLiteral("Could not send feedback. Please try again.");
    }
    void feedbackSendsTrimmedTextAndReportsTheOutcome()
    {
        QFETCH(QString, message);
        QFETCH(QString, contact);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QString, notice);
        UiFixture f;
        f.service.route("POST", QStringLiteral("/api/feedback"), ScriptedHttpPeer::Reply::json(status, "{\"id\":1}"));
        QVERIFY(f.ui->load(QStringLiteral("FeedbackScreen")));
        QObject *router = f.ui->singleton("Router");
        QStringList messages;
        // Connected by signature, since the router is known here only as a QObject. That requires
        // noteMessage to be a declared slot.
        connect(router, SIGNAL(messageRequested(QString,int)), this, SLOT(noteMessage(QString,int)));
        m_messages = &messages;
        f.ui->item(QStringLiteral("feedbackMessage"))->setProperty("text", message);
        f.ui->item(QStringLiteral("feedbackContact"))->setProperty("text", contact);
        QVERIFY(f.ui->click(QStringLiteral("feedbackSend")));
        // Waiting for the notice first means the outcome is settled before the requests are
        // counted, which matters for the row that expects none.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), notice);
        const auto sent = f.service.requestsTo(QStringLiteral("/api/feedback"));
        QCOMPARE(sent.size(), requests);
        if (requests) {
            const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
            QCOMPARE(body.value(QLatin1String("message")).toString(), message.trimmed());
            // An empty contact must be left out of the body altogether, not sent as an empty
            // string.
            QCOMPARE(body.contains(QLatin1String("contact")), !contact.isEmpty());
            // The full version with its build suffix is sent, while the about page shows just
            // "0.1.0".
            QCOMPARE(body.value(QLatin1String("appVersion")).toString(), QStringLiteral("0.1.0+abc1234"));
        }
        // messages is about to go out of scope; with null here, noteMessage drops whatever still
        // arrives.
        m_messages = nullptr;
    }

    // QTest runs private slots without parameters as tests, so the parameters keep this one from
    // being run as a test.
    void noteMessage(const QString &text, int)
    {
        if (m_messages)
            *m_messages << text;
    }

private:
    QStringList *m_messages = nullptr;
};

QTEST_MAIN(TestAccountUi)
#include "tst_account_ui.moc"
