// The app's own-station flow against the real local service: discover a demo station's stream
// from its web page, save it, package it for playing, edit it, delete it.
#include "account/account_providers.h"
#include "async_test.h"
#include "core/core_providers.h"
#include "devservice/devservice_harness.h"
#include "fake_secure_storage.h"
#include "mystations/my_stations_providers.h"
#include "mystations/station_edit_model.h"
#include "platform/platform_providers.h"
#include "playback/proxy_api.h"
#include "services/settings_preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Fixed id of one of the service's demo stations. Its record supplies both the web page given to
// discovery and the stream address expected back.
const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");

} // namespace

// One long test, because each step needs what the one before left in the service: the saved
// station is played, then edited, then removed. The form models and the test share one registry,
// so what a model saves is seen through the notifier.
class TestMyStationsThroughService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discoverSavePlayEditDelete()
    {
        DevService service;
        QVERIFY(service.start());
        const Tokens tokens = signIn(service);

        QTemporaryDir dir;
        auto platform = std::make_shared<PlatformServices>();
        platform->preferences = std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("prefs.conf")));
        platform->secureStorage = std::make_shared<FakeSecureStorage>();
        // Request paths begin with a slash themselves, so the trailing one is cut off the base
        // address.
        const QString base = service.url(QStringLiteral("/")).toString().chopped(1);
        // The scheduler is not replaced here, so time is real and the waits below need generous
        // limits.
        Registry registry({platformProvider.overrideWithValue(platform), serviceBaseUrlProvider.overrideWithValue(base)});
        // The tokens come from a real sign-in to this service and are stored before the notifier
        // is first read.
        registry.read(storeProvider.notifier())
            ->setOidcTokens(QString::fromLatin1(tokens.access), std::nullopt, QString::fromLatin1(tokens.refresh));
        MyStationsNotifier *notifier = registry.read(myStationsProvider.notifier());
        await(notifier->load());
        QVERIFY(notifier->known().isEmpty());

        // The demo station's page leads to its stream.
        const QJsonObject melody = jsonObject(service.get(QStringLiteral("/api/radio/stations/") + kMelody));
        const QString homepage = melody.value(QLatin1String("homepage")).toString();
        // Makes sure that discovery is about to visit the service's own demo page; the address is
        // printed if it is another one.
        QVERIFY2(homepage.contains(QLatin1String("/demo/stations/")), qPrintable(homepage));
        StationEditModel form;
        form.bindTo(registry);
        // Both spies are set up before the form starts working, so no signal can slip past them.
        QSignalSpy failed(&form, &StationEditModel::failed);
        QSignalSpy saved(&form, &StationEditModel::saved);
        form.set_website(homepage);
        form.discover();
        // The end of discovery does not by itself mean success, so the failure count and the
        // address found are checked after it.
        QTRY_VERIFY_WITH_TIMEOUT(!form.discovering(), 30000);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(form.streamUrl(), melody.value(QLatin1String("url")).toString());
        QVERIFY(!form.name().isEmpty());

        // Replaces the name that discovery filled in, so the saved one shows that the user's text
        // wins.
        form.set_name(QStringLiteral("My Melody"));
        form.save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
        QCOMPARE(notifier->known().size(), 1);
        // A copy, since the list it is taken from changes with the edit and the removal below,
        // while the id and the old fields are still needed.
        const RadioStation mine = notifier->known().constFirst();
        QCOMPARE(mine.name, QStringLiteral("My Melody"));
        QCOMPARE(mine.version, std::optional<QString>(QStringLiteral("1")));
        QVERIFY(mine.isOwn());

        // Signed in, it plays through the service's packaging like a catalogue station.
        const HlsSession session = await(registry.read(proxyApiProvider)->hlsStart(QString::fromLatin1(tokens.access), mine.playUrl()), 60000);
        QVERIFY(!session.playlistUrl.isEmpty());

        // An edit shows in the list with the next version; the copy of its stream plays too.
        StationEditModel edit;
        // A fresh model, so the edit starts from the station alone and not from what the first
        // form still holds.
        edit.bindTo(registry);
        QSignalSpy editSaved(&edit, &StationEditModel::saved);
        // Handing over the saved station, with its id and version, makes this save a change to it
        // and not an addition.
        edit.setStation(QVariant::fromValue(mine));
        edit.set_name(QStringLiteral("My Melody, renamed"));
        edit.save();
        QTRY_COMPARE_WITH_TIMEOUT(editSaved.size(), 1, 20000);
        QCOMPARE(notifier->find(mine.stationuuid)->name, QStringLiteral("My Melody, renamed"));
        // Version "2" under the same id shows that the entry was replaced; a new entry would begin
        // at "1" again.
        QCOMPARE(notifier->find(mine.stationuuid)->version, std::optional<QString>(QStringLiteral("2")));

        await(notifier->remove(mine.stationuuid));
        QVERIFY(notifier->known().isEmpty());
        QCOMPARE(service.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMyStationsThroughService)
#include "tst_my_stations_through_service.moc"
