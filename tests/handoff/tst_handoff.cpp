/*
 * Checks the offer to continue here what another device last played. The table test feeds JSON
 * records through NowPlayingRecord::fromResponse, candidateFrom and bannerText with a fixed
 * present time, so the rules and wording are tested without a screen. The two screen tests load
 * HandoffBanner on a UiFixture whose scripted service serves such a record, and the offer appears
 * once tokens are set. The route is registered before signing in, so the service can answer as
 * soon as it is asked.
 */
#include "account/account_providers.h"
#include "catalogue_fixture.h"
#include "handoff/handoff_candidate.h"
#include "playback/audio_notifier.h"
#include "podcast/podcast_api.h"
#include "ui_fixture.h"

#include <QJsonDocument>
#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// Has to differ from "this-device", the id offerText passes by default, or every record would
// count as this device's own.
const QString kOtherDevice = u"bbbbbbbb-0000-4000-8000-000000000002"_s;
const QDateTime kNow = QDateTime(QDate(2027, 1, 3), QTime(20, 0), Qt::UTC);

QJsonObject episodeItem(const QString &title = u"Simple Recipe"_s)
{
    QJsonObject episode{{u"episode_id"_s, u"ep-1"_s}, {u"show_id"_s, u"show-1"_s},
                        {u"audio_url"_s, u"http://127.0.0.1:9/ep-1.mp3"_s}, {u"duration_seconds"_s, 600}};
    // A null title leaves the key out of the JSON altogether; an empty but non-null one would
    // still be written.
    if (!title.isNull())
        episode.insert(u"title"_s, title);
    return {{u"type"_s, u"podcast"_s}, {u"episode"_s, episode},
            {u"show"_s, QJsonObject{{u"show_id"_s, u"show-1"_s}, {u"title"_s, u"Slow Orbit"_s}}}};
}

// An empty item or an invalid time leaves its key out, which is how the rows get incomplete
// records. The device id is written even when null, so the "no device id" row carries an empty
// string, not a missing key.
QJsonObject record(const QJsonObject &item, const QString &device, const QDateTime &updated, double position = 75,
                   const QString &deviceName = u"kitchen"_s)
{
    QJsonObject json{{u"device_id"_s, device}, {u"device_name"_s, deviceName}, {u"position_seconds"_s, position},
                     {u"is_playing"_s, false}};
    if (!item.isEmpty())
        json.insert(u"item"_s, item);
    // ISODate drops milliseconds, so ages built from kNow with addSecs stay exact to the second.
    if (updated.isValid())
        json.insert(u"updated_at"_s, updated.toString(Qt::ISODate));
    return json;
}

std::optional<QString> offerText(const QJsonObject &json, const QString &thisDevice = u"this-device"_s)
{
    const auto candidate = handoff::candidateFrom(NowPlayingRecord::fromResponse(json, std::nullopt), thisDevice, kNow);
    if (!candidate)
        return std::nullopt;
    return handoff::bannerText(*candidate);
}

// Ages are judged on the service's clock, whatever this device's says.
void serveOtherDevicesEpisode(UiFixture &f)
{
    // The record is 90 s older than server_time, far inside the 12 h limit, and its default
    // position of 75 s reads as 1:15 in the banner.
    QJsonObject served = record(episodeItem(), kOtherDevice, kNow.addSecs(-90));
    served.insert(u"server_time"_s, kNow.toString(Qt::ISODate));
    f.service.route("GET", u"/api/podcasts/now-playing"_s,
                    ScriptedHttpPeer::Reply::json(200, QJsonDocument(served).toJson(QJsonDocument::Compact)));
}

} // namespace

class TestHandoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anOfferIsMadeOnlyForAnotherDevicesRecentRecord_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("text"); // "" for no offer
        const QJsonObject item = episodeItem();
        QTest::newRow("another device, a minute ago")
            << record(item, kOtherDevice, kNow.addSecs(-60)) << u"Continue “Simple Recipe” from 1:15 — last played on kitchen"_s;
        // 12 * 3600 - 60 is 43140 s, a minute inside the limit. Position 0 drops the "from" part
        // of the text.
        QTest::newRow("11 h 59 min ago") << record(item, kOtherDevice, kNow.addSecs(-(12 * 3600 - 60)), 0)
                                         << u"Continue “Simple Recipe” — last played on kitchen"_s;
        // The limit is inclusive: an age of 43200 s still makes an offer, and 43201 s in the next
        // row does not.
        QTest::newRow("exactly 12 h ago still counts")
            << record(item, kOtherDevice, kNow.addSecs(-12 * 3600), 5) << u"Continue “Simple Recipe” from 0:05 — last played on kitchen"_s;
        QTest::newRow("12 h and a second ago") << record(item, kOtherDevice, kNow.addSecs(-12 * 3600 - 1)) << QString();
        QTest::newRow("written by this device") << record(item, u"this-device"_s, kNow.addSecs(-60)) << QString();
        QTest::newRow("no device id") << record(item, QString(), kNow.addSecs(-60)) << QString();
        QTest::newRow("no item") << record(QJsonObject(), kOtherDevice, kNow.addSecs(-60)) << QString();
        QTest::newRow("no time") << record(item, kOtherDevice, QDateTime()) << QString();
        // The fraction is cut off, not rounded: 3725 s is 62 * 60 + 5, shown as 62:05 because
        // minutes are not carried into hours. A name of blanks counts as no name.
        QTest::newRow("no device name") << record(item, kOtherDevice, kNow.addSecs(-60), 3725.9, u"  "_s)
                                        << u"Continue “Simple Recipe” from 62:05 — last played on another device"_s;
        QTest::newRow("an episode without a title") << record(episodeItem(QString()), kOtherDevice, kNow.addSecs(-60), 0)
                                                    << u"Continue “episode” — last played on kitchen"_s;
        QTest::newRow("a station") << record(QJsonObject{{u"type"_s, u"radio"_s}, {u"station"_s, QJsonObject{{u"name"_s, u"Demo FM"_s}}}},
                                             kOtherDevice, kNow.addSecs(-60), 0)
                                   << u"Continue “Demo FM” — last played on kitchen"_s;
        // An unknown type still makes an offer with general words, unlike a record with no item,
        // which makes none.
        QTest::newRow("an item of another kind") << record(QJsonObject{{u"type"_s, u"video"_s}}, kOtherDevice, kNow.addSecs(-60), 0)
                                                 << u"Continue “last played” — last played on kitchen"_s;
    }
    void anOfferIsMadeOnlyForAnotherDevicesRecentRecord()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, text);
        // No offer becomes a null string, which QString compares as equal to the empty text of the
        // rows.
        QCOMPARE(offerText(json).value_or(QString()), text);
    }

    // Signed in, the home screen's banner offers the other device's episode; Continue plays it
    // here from where it was left, and Dismiss or playing takes the offer away.
    void theBannerContinuesWhatAnotherDevicePlayed()
    {
        UiFixture f;
        serveOtherDevicesEpisode(f);
        f.service.route("GET", u"/api/podcasts/episodes/ep-1/position"_s,
                        ScriptedHttpPeer::Reply::json(200, R"({"position_seconds": 75, "duration_seconds": 600})"));
        // Loaded while signed out, so the banner has to react to the tokens set later on a screen
        // that already exists.
        QVERIFY(loadInlineScreen(f, "import Wavelorn.App\nHandoffBanner { width: 400 }"));
        QVERIFY(!shown(f, "handoffBanner")); // signed out: no offer

        f.registry->read(storeProvider.notifier())->setOidcTokens(u"access"_s, std::nullopt, u"refresh"_s);
        QTRY_VERIFY(shown(f, "handoffBanner"));
        QCOMPARE(textOf(f, "handoffBannerText"), u"Continue “Simple Recipe” from 1:15 — last played on kitchen"_s);

        // Continue hides the banner at once, while the episode and its source arrive later and are
        // polled for.
        QVERIFY(clickShown(f, u"handoffBannerContinue"_s));
        QVERIFY(!shown(f, "handoffBanner"));
        AudioNotifier *player = f.registry->read(audioPlayerProvider.notifier());
        QTRY_VERIFY(player->state().episode.has_value());
        QCOMPARE(player->state().episode->episode_id, u"ep-1"_s);
        // value(0) gives an empty URL while the list has no entry, so it can be polled before the
        // engine gets a source.
        QTRY_COMPARE(f.engine->sources().value(0), QUrl(u"http://127.0.0.1:9/ep-1.mp3"_s));

        // Another home screen while this one plays: no offer.
        f.engine->emitPlayerState(true, ProcessingState::Ready);
        QTRY_COMPARE(player->state().status, PlayStatus::Playing);
        // The old harness goes first: a plain assignment would build the new one while the old was
        // still using the same registry.
        f.ui.reset();
        f.ui = std::make_unique<QmlHarness>(*f.registry, QSize(420, 720));
        QVERIFY(loadInlineScreen(f, "import Wavelorn.App\nHandoffBanner { width: 400 }"));
        f.advance(std::chrono::milliseconds(100));
        QVERIFY(!shown(f, "handoffBanner"));
    }

    void dismissedStaysDismissedForTheScreen()
    {
        UiFixture f;
        serveOtherDevicesEpisode(f);
        // Here the tokens are set before the screen is loaded, the reverse of the test above.
        f.registry->read(storeProvider.notifier())->setOidcTokens(u"access"_s, std::nullopt, u"refresh"_s);
        QVERIFY(loadInlineScreen(f, "import Wavelorn.App\nHandoffBanner { width: 400 }"));
        QTRY_VERIFY(shown(f, "handoffBanner"));
        QVERIFY(clickShown(f, u"handoffBannerDismiss"_s));
        QVERIFY(!shown(f, "handoffBanner"));
        // A new token recomputes the offer; dismissed still holds on this screen.
        f.registry->read(storeProvider.notifier())->setOidcTokens(u"access-2"_s, std::nullopt, u"refresh"_s);
        f.advance(std::chrono::milliseconds(100));
        // Absence cannot be polled for, so real time is given for the second reply to arrive.
        QTest::qWait(50);
        QVERIFY(!shown(f, "handoffBanner"));
        // The second request shows that the new token did fetch again, so it is the dismissal that
        // keeps the banner away.
        QCOMPARE(f.service.requestsTo(u"/api/podcasts/now-playing"_s).size(), 2);
    }
};

// The screens need a GUI application, which QTEST_MAIN creates. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHandoff)
#include "tst_handoff.moc"
