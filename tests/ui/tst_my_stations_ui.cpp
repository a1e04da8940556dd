/*
 * Exercises a listener's own stations from end to end: listing, filtering, adding, discovering
 * streams, editing, deleting, starring and picking. OwnStations plays the server, and its JSON
 * array is both what the app loads and what its changes alter. Tests set its list or status
 * between clicks, then compare the screen with what the service holds. Signing in writes tokens
 * straight to the store, and RouterSpies catches messages and requests to go back. Since requests
 * finish later, their results are mostly awaited with the QTRY macros.
 */
#include "account/account_providers.h"
#include "catalogue_fixture.h"
#include "mystations/my_stations_providers.h"
#include "playback/audio_notifier.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using Peer = ScriptedHttpPeer;

namespace {

// No login exchange takes place: the tokens go directly to the store's notifier. Settling before
// the return lets callers check the signed-in screen at once.
void signIn(UiFixture &f)
{
    f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("access"), std::nullopt, QStringLiteral("refresh"));
    f.ui->settle();
}

// The listener's stations on the scripted service; every change answers with `status`.
struct OwnStations
{
    // The handlers read this at the time of each request, so a test can change it after install()
    // and the next load sees the change. They capture this, so the object must stay where it is
    // while requests can arrive.
    QJsonArray list;
    // Any value but 200 refuses changes. The GET route does not look at it, so loading goes on
    // working while saves and deletes fail.
    int status = 200;

    void install(UiFixture &f)
    {
        f.service.route("GET", QStringLiteral("/api/my-stations"), [this](const Peer::Request &) {
            return Peer::Reply::json(200, QJsonDocument(list).toJson(QJsonDocument::Compact));
        });
        // Requests that no route takes end up here. Paths below /api/my-stations/ are changes to
        // one station, and anything else gets a 404.
        f.service.fallback([this](const Peer::Request &request) {
            if (!request.path.startsWith(QLatin1String("/api/my-stations/")))
                return Peer::Reply::json(404, "{}");
            // The refusal comes before the list is touched, so a failed change leaves the stored
            // stations as they were.
            if (status != 200)
                return Peer::Reply::json(status, "{}");
            // The id is the last part of the path: /api/my-stations/s1 gives s1.
            const QString id = request.path.section(QLatin1Char('/'), -1);
            // The old entry goes first whether the request deletes or stores, so storing replaces
            // and an id is not held twice. With a and b in the list, storing a again leaves b, a.
            // An unknown id removes nothing, and deleting it still answers 204.
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list.at(i).toObject().value(QLatin1String("stationuuid")).toString() == id) {
                    list.removeAt(i);
                    // Stopping at once matters because the removal has shifted the indexes behind
                    // it.
                    break;
                }
            }
            if (request.method == "DELETE")
                return Peer::Reply::json(204, "");
            // The body is kept as sent apart from the version, so tests can read back exactly what
            // the app chose to save.
            QJsonObject stored = QJsonDocument::fromJson(request.body).object();
            stored.insert(QStringLiteral("version"), QStringLiteral("1"));
            list.append(stored);
            return Peer::Reply::json(200, QJsonDocument(stored).toJson(QJsonDocument::Compact));
        });
    }
};

// Adds the same version that the scripted service gives to a stored station, so preset entries
// look like saved ones.
QJsonObject own(const QString &id, const QString &name, const QJsonObject &extra = {})
{
    QJsonObject s = stationJson(id, name, extra);
    s.insert(QStringLiteral("version"), QStringLiteral("1"));
    return s;
}

// The field is found by its name with Input added, so fieldName means the item fieldNameInput. The
// click gives it the focus, and clearing the text first makes the typing replace the old value
// instead of joining it.
void typeInto(UiFixture &f, const char *field, const QString &text)
{
    QQuickItem *input = f.ui->item(QString::fromLatin1(field) + QStringLiteral("Input"));
    QVERIFY(input);
    QVERIFY(f.ui->click(input));
    input->setProperty("text", QString());
    f.ui->typeText(text);
    f.ui->settle();
}

QString fieldText(UiFixture &f, const char *field)
{
    QQuickItem *input = f.ui->item(QString::fromLatin1(field) + QStringLiteral("Input"));
    // The marker keeps a field that is not there apart from one that is empty.
    return input ? input->property("text").toString() : QStringLiteral("<missing>");
}

// Signals are counted from construction on, so this has to exist before the click whose effect is
// checked.
struct RouterSpies
{
    explicit RouterSpies(UiFixture &f)
        : back(routerOf(f), &Router::backRequested), messages(routerOf(f), &Router::messageRequested)
    {
    }
    // An empty text means that no message has come yet, which lets QTRY_COMPARE poll this from the
    // start.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
    QSignalSpy back;
    QSignalSpy messages;
};

} // namespace

class TestMyStationsUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks one open tab through its states in order: signed out, loaded, filtered, no match, no
    // stations, failed load. Each state builds on the one before, so the steps can't be reordered
    // freely.
    void tabShowsSignInListFilterAndEmptyStates()
    {
        UiFixture f;
        OwnStations service;
        service.install(f);
        service.list.append(own(QStringLiteral("a"), QStringLiteral("Late Jazz"),
                                {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:9/late-night.mp3")}}));
        service.list.append(own(QStringLiteral("b"), QStringLiteral("Morning Talk")));
        QVERIFY(loadScreen(f, QStringLiteral("MyStationsBody")));
        // The service already holds two stations, yet a signed-out tab must show the login text
        // and no filter.
        QCOMPARE(textOf(f, "myStationsEmpty"), QStringLiteral("Log in to manage your custom stations."));
        QVERIFY(!shown(f, "myStationsFilter"));

        // Signing in while the tab is open loads the list at once.
        signIn(f);
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 2);
        QVERIFY(!shown(f, "myStationsEmpty"));

        // The filter also looks at the stream address.
        QVERIFY(f.ui->click(f.ui->item(QStringLiteral("myStationsFilter"))));
        // The capitals check that case is ignored. "Late Jazz" has no hyphen in its name, so the
        // match can come only from late-night.mp3 in its address.
        f.ui->typeText(QStringLiteral("LATE-NIGHT"));
        f.ui->settle();
        QCOMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 1);
        // Nothing clears the field in between, so the typing goes on from the earlier filter. The
        // service still has two stations, hence "No matches" and not the text for an empty list.
        f.ui->typeText(QStringLiteral("zzz"));
        f.ui->settle();
        QCOMPARE(textOf(f, "myStationsEmpty"), QStringLiteral("No matches"));

        service.list = QJsonArray();
        QObject *source = f.ui->find(QStringLiteral("myStationsSource"));
        // The filter text has not been cleared, but with no stations at all the invitation to add
        // one must win over "No matches".
        QMetaObject::invokeMethod(source, "reload");
        QTRY_COMPARE(textOf(f, "myStationsEmpty"), QStringLiteral("No custom stations yet.\nTap + to add one."));
        QVERIFY(!shown(f, "myStationsFilter"));

        // This route takes the place of the one set by install(), so the next load fails while the
        // tab is open.
        f.service.route("GET", QStringLiteral("/api/my-stations"), Peer::Reply::json(500, "{}"));
        QMetaObject::invokeMethod(source, "reload");
        QTRY_COMPARE(textOf(f, "myStationsEmpty"), QStringLiteral("Error: HTTP 500"));
        QVERIFY(f.ui->warnings().isEmpty());
    }

    void addButtonOnlyOnTheTabWhenSignedIn()
    {
        UiFixture f;
        OwnStations service;
        service.install(f);
        QVERIFY(loadScreen(f, QStringLiteral("HomeScreen")));
        QObject *home = f.ui->find(QStringLiteral("homeModel"));
        // The tab is looked up by its id, so the test does not depend on the order of the tabs.
        // indexOf gives -1 when it is missing, which the next check catches.
        const int tab = home->property("tabIds").toStringList().indexOf(QStringLiteral("myStations"));
        QVERIFY(tab >= 0);
        home->setProperty("currentIndex", tab);
        f.ui->settle();
        QVERIFY(!shown(f, "addStationButton"));
        signIn(f);
        // There is no waiting here: signIn() has settled the interface, and the button must be
        // there by then.
        QVERIFY(shown(f, "addStationButton"));
        Pushes pushes(f);
        QVERIFY(clickShown(f, QStringLiteral("addStationButton")));
        QCOMPARE(pushes.lastPage(), QStringLiteral("StationEditScreen"));
        // Picks some other tab: index 0, or 1 when My Stations is itself at 0.
        home->setProperty("currentIndex", tab == 0 ? 1 : 0);
        f.ui->settle();
        QVERIFY(!shown(f, "addStationButton"));
    }

    // Takes one form through three saves: refused by its own checks, refused by the service, then
    // accepted. The fields are not typed again between the last two, which shows that a refusal
    // loses nothing.
    void addingNeedsNameAndStreamAndClosesOnlyWhenSaved()
    {
        UiFixture f({}, {420, 1100});
        OwnStations service;
        service.install(f);
        signIn(f);
        RouterSpies router(f);
        QVERIFY(loadScreen(f, QStringLiteral("StationEditScreen")));
        QCOMPARE(textOf(f, "stationEditTitle"), QStringLiteral("Add Station"));
        QCOMPARE(textOf(f, "saveButton"), QStringLiteral("Add Station"));

        // With both fields empty, one press must mark both of them rather than stop at the first.
        QVERIFY(clickShown(f, QStringLiteral("saveButton")));
        QCOMPARE(textOf(f, "fieldNameError"), QStringLiteral("Required"));
        QCOMPARE(textOf(f, "fieldStreamUrlError"), QStringLiteral("Required"));
        QVERIFY(f.service.requestsTo(QStringLiteral("/api/my-stations")).size() <= 1); // the load only

        // The spaces around the name stay in the field but must be gone from the saved station.
        typeInto(f, "fieldName", QStringLiteral(" Night Owl "));
        typeInto(f, "fieldStreamUrl", QStringLiteral("http://127.0.0.1:9/owl.mp3"));
        // The bitrate field is typed into after the details have been opened. Its text is no
        // number, and the save must go through with a bitrate of 0.
        QVERIFY(clickShown(f, QStringLiteral("detailsToggle")));
        typeInto(f, "fieldBitrate", QStringLiteral("abc"));

        // Refused: the screen stays with its fields and says why.
        service.status = 409;
        QVERIFY(clickShown(f, QStringLiteral("saveButton")));
        QTRY_COMPARE(router.lastMessage(), QStringLiteral("Save failed: HTTP 409"));
        QCOMPARE(router.back.size(), 0);
        QCOMPARE(fieldText(f, "fieldName"), QStringLiteral(" Night Owl "));
        QVERIFY(shown(f, "saveButton"));

        service.status = 200;
        // The same form is sent again. Going back exactly once shows that the screen closes on
        // success and did not close on the refusal.
        QVERIFY(clickShown(f, QStringLiteral("saveButton")));
        QTRY_COMPARE(router.back.size(), 1);
        QCOMPARE(service.list.size(), 1);
        // Read from the service's list, so this checks what was sent and not what the screen
        // believes.
        const RadioStation saved = RadioStation::fromJson(service.list.at(0).toObject());
        QCOMPARE(saved.name, QStringLiteral("Night Owl"));
        QCOMPARE(saved.bitrate, 0);
        // The service keeps the id it receives, so a valid random UUID here shows that the app
        // made it for the new station.
        QVERIFY(!QUuid::fromString(saved.stationuuid).isNull());
        QCOMPARE(QUuid::fromString(saved.stationuuid).version(), QUuid::Random);
        QCOMPARE(f.registry->read(myStationsProvider.notifier())->known().size(), 1);
    }

    // Both required fields are filled in, so the save gets past the form's checks and fails for
    // want of a sign-in. The message names that reason, and the typed text has to survive.
    void signedOutSaveKeepsTheScreen()
    {
        UiFixture f({}, {420, 1100});
        RouterSpies router(f);
        QVERIFY(loadScreen(f, QStringLiteral("StationEditScreen")));
        typeInto(f, "fieldName", QStringLiteral("Lost?"));
        typeInto(f, "fieldStreamUrl", QStringLiteral("http://127.0.0.1:9/x.mp3"));
        QVERIFY(clickShown(f, QStringLiteral("saveButton")));
        QTRY_COMPARE(router.lastMessage(), QStringLiteral("Save failed: Not signed in"));
        QCOMPARE(router.back.size(), 0);
        QCOMPARE(fieldText(f, "fieldName"), QStringLiteral("Lost?"));
    }

    // Presses the same button four times against changing answers: one stream, two streams, none,
    // and an error. Values from the first answer stay in the form and matter to the later checks.
    void discoveryFillsTheFormOrOffersTheStreams()
    {
        UiFixture f({}, {420, 1100});
        OwnStations service;
        service.install(f);
        signIn(f);
        RouterSpies router(f);
        QByteArray answer = R"({"streams":[{"url":"http:\/\/127.0.0.1:9\/one.mp3","type":"mp3","bitrate":128,"codec":"MP3"}],
                               "metadata":{"name":"Found Radio","favicon":"http:\/\/127.0.0.1:9\/f.png"}})";
        int status = 200;
        // The handler holds answer and status by reference, so assigning to them below changes
        // what the next press receives.
        f.service.route("POST", QStringLiteral("/api/radio/discover-stream"),
                        [&](const Peer::Request &) { return Peer::Reply::json(status, answer); });
        QVERIFY(loadScreen(f, QStringLiteral("StationEditScreen")));
        // Without a website there is nothing to search, so the button must be disabled until one
        // is typed.
        QVERIFY(!f.ui->item(QStringLiteral("discoverButton"))->isEnabled());
        typeInto(f, "fieldWebsite", QStringLiteral("  http://127.0.0.1:9/site  "));
        QVERIFY(f.ui->item(QStringLiteral("discoverButton"))->isEnabled());

        // One stream: taken without asking; the name only because the field was empty.
        QVERIFY(clickShown(f, QStringLiteral("discoverButton")));
        QTRY_COMPARE(fieldText(f, "fieldStreamUrl"), QStringLiteral("http://127.0.0.1:9/one.mp3"));
        QCOMPARE(fieldText(f, "fieldName"), QStringLiteral("Found Radio"));
        QCOMPARE(fieldText(f, "fieldFavicon"), QStringLiteral("http://127.0.0.1:9/f.png"));
        QCOMPARE(fieldText(f, "fieldCodec"), QStringLiteral("MP3"));
        QCOMPARE(fieldText(f, "fieldBitrate"), QStringLiteral("128"));
        // The website was typed with spaces around it, and the request must carry the address
        // without them.
        const QJsonObject sent = QJsonDocument::fromJson(f.service.requestsTo(QStringLiteral("/api/radio/discover-stream")).last().body).object();
        QCOMPARE(sent.value(QLatin1String("url")).toString(), QStringLiteral("http://127.0.0.1:9/site"));

        // Several: a sheet to choose from; the name typed meanwhile stays.
        typeInto(f, "fieldName", QStringLiteral("Mine"));
        answer = R"({"streams":[{"url":"http:\/\/127.0.0.1:9\/a.aac","type":"aac","bitrate":64},
                                {"url":"http:\/\/127.0.0.1:9\/b.pls","type":"pls"}],"metadata":{"name":"Other"}})";
        QVERIFY(clickShown(f, QStringLiteral("discoverButton")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("streamCandidateRow")).size(), 2);
        // The rows count as shown before the sheet has come to rest, and a click goes to a place
        // on the screen, so the sheet gets time to settle.
        f.ui->settle(400);
        // Index 1 is the second candidate, b.pls.
        QVERIFY(clickShown(f, QStringLiteral("streamCandidateRow"), 1));
        QTRY_COMPARE(fieldText(f, "fieldStreamUrl"), QStringLiteral("http://127.0.0.1:9/b.pls"));
        QTRY_VERIFY(!f.ui->find(QStringLiteral("streamCandidateSheet"))->property("visible").toBool());
        QCOMPARE(fieldText(f, "fieldName"), QStringLiteral("Mine"));
        // The chosen stream names no bitrate, so the 128 from the first discovery stays.
        QCOMPARE(fieldText(f, "fieldBitrate"), QStringLiteral("128"));

        answer = R"({"streams":[],"metadata":{}})";
        QVERIFY(clickShown(f, QStringLiteral("discoverButton")));
        // An answer without streams is a success with its own message, unlike the HTTP error that
        // follows.
        QTRY_COMPARE(router.lastMessage(), QStringLiteral("No streams found"));
        status = 502;
        QVERIFY(clickShown(f, QStringLiteral("discoverButton")));
        QTRY_COMPARE(router.lastMessage(), QStringLiteral("Discovery failed: HTTP 502"));
        // After a failure the button must be usable again for another try.
        QVERIFY(f.ui->item(QStringLiteral("discoverButton"))->isEnabled());
    }

    void detailShowsTheOwnCopyEditsAtOnceAndDeletes()
    {
        UiFixture f;
        OwnStations service;
        service.install(f);
        service.list.append(own(QStringLiteral("mine"), QStringLiteral("My Copy")));
        signIn(f);
        RouterSpies router(f);
        // The id is the same as the own station's but the name differs, so the title tells which
        // of the two the screen shows.
        const RadioStation given = RadioStation::fromJson(stationJson(QStringLiteral("mine"), QStringLiteral("Catalogue Name")));
        QVERIFY(loadScreen(f, QStringLiteral("StationDetailScreen"), {{QStringLiteral("station"), QVariant::fromValue(given)}}));
        QTRY_COMPARE(textOf(f, "stationDetailTitle"), QStringLiteral("My Copy"));
        QVERIFY(shown(f, "stationEdit"));
        QVERIFY(shown(f, "stationDelete"));
        QVERIFY(!shown(f, "stationAdminEdit"));

        // An edit elsewhere shows at once.
        RadioStation changed = f.registry->read(myStationsProvider.notifier())->find(QStringLiteral("mine")).value();
        changed.name = QStringLiteral("Renamed");
        // The change goes through the notifier and not through the screen, and await() lets it
        // finish before the title is read. No reload follows: the open screen has to notice by
        // itself.
        await(f.registry->read(myStationsProvider.notifier())->update(changed));
        f.ui->settle();
        QCOMPARE(textOf(f, "stationDetailTitle"), QStringLiteral("Renamed"));

        // A refused delete says so and leaves the screen open.
        service.status = 500;
        QVERIFY(clickShown(f, QStringLiteral("stationDelete")));
        QObject *dialog = f.ui->find(QStringLiteral("deleteStationDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Delete Station"));
        // The question uses the new name, so the dialog follows the edit as well.
        QCOMPARE(textOf(f, "deleteStationText"), QStringLiteral("Remove \"Renamed\"?"));
        QVERIFY(clickShown(f, QStringLiteral("deleteStationConfirm")));
        QTRY_COMPARE(router.lastMessage(), QStringLiteral("Delete failed: HTTP 500"));
        // The dialog closes in either case. What tells a refusal from a success is that no request
        // to go back was made.
        QCOMPARE(router.back.size(), 0);
        QTRY_VERIFY(!dialog->property("visible").toBool());

        service.status = 200;
        // The same dialog serves the second attempt, which now succeeds, closes the screen and
        // empties the service's list.
        QVERIFY(clickShown(f, QStringLiteral("stationDelete")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(clickShown(f, QStringLiteral("deleteStationConfirm")));
        QTRY_COMPARE(router.back.size(), 1);
        QVERIFY(service.list.isEmpty());
    }

    void starAddsAndRemovesThePlayingStation()
    {
        UiFixture f;
        OwnStations service;
        service.install(f);
        // This path is not below /api/my-stations/, so without its own route the fallback would
        // answer it with 404.
        f.service.route("POST", QStringLiteral("/api/radio/stations/s1/click"), Peer::Reply::json(200, "{}"));
        const RadioStation playing = RadioStation::fromJson(stationJson(QStringLiteral("s1"), QStringLiteral("Playing")));
        // Playback starts through the notifier before the screen loads, so the screen opens with a
        // station to star.
        f.registry->read(audioPlayerProvider.notifier())->play(playing);
        QVERIFY(loadScreen(f, QStringLiteral("NowPlayingScreen")));
        QVERIFY(!shown(f, "nowPlayingStar")); // signed out
        signIn(f);
        QTRY_VERIFY(shown(f, "nowPlayingStar"));
        const QString add = QStringLiteral("Add to My Stations"), remove = QStringLiteral("Remove from My Stations");
        QCOMPARE(textOf(f, "nowPlayingStar"), add);
        QCOMPARE(iconNameOf(f, "nowPlayingStar"), QStringLiteral("star"));
        // One button does both jobs. Each press is checked three ways: by its text, by its icon
        // and by what the service holds.
        QVERIFY(clickShown(f, QStringLiteral("nowPlayingStar")));
        QTRY_COMPARE(textOf(f, "nowPlayingStar"), remove);
        QCOMPARE(iconNameOf(f, "nowPlayingStar"), QStringLiteral("star-filled"));
        QCOMPARE(service.list.size(), 1);
        QCOMPARE(service.list.at(0).toObject().value(QLatin1String("stationuuid")).toString(), QStringLiteral("s1"));
        QVERIFY(clickShown(f, QStringLiteral("nowPlayingStar")));
        QTRY_COMPARE(textOf(f, "nowPlayingStar"), add);
        QCOMPARE(iconNameOf(f, "nowPlayingStar"), QStringLiteral("star"));
        QVERIFY(service.list.isEmpty());
    }

    // The own station shares the id Top-1 with one of the three popular ones. One own and three
    // popular stations would make 4 rows, so 3 shows that the shared one is listed once, and the
    // first row's name shows that the own copy is kept.
    void pickerListsOwnStationsFirstAndOnlyOnce()
    {
        UiFixture f;
        OwnStations service;
        service.install(f);
        service.list.append(own(QStringLiteral("Top-1"), QStringLiteral("Mine Too")));
        routeJson(f, QStringLiteral("/api/radio/stations/topvote/50"), stationsJson(3, QStringLiteral("Top")));
        signIn(f);
        // The sheet is wrapped in an Item whose pick() function can be called from here by name.
        QQuickItem *root = loadInlineScreen(f, QByteArrayLiteral("import QtQuick\nimport Wavelorn.App\n"
                                                              "Item { StationPickerSheet { id: sheet }\n"
                                                              "  function pick() { sheet.pick() } }\n"));
        QVERIFY(root);
        QMetaObject::invokeMethod(root, "pick");
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationPickerRow")).size(), 3);
        QVERIFY(shown(f, "pickerMyStations"));
        QCOMPARE(shownItems(f, QStringLiteral("stationPickerRow")).at(0)->property("text").toString(), QStringLiteral("Mine Too"));
    }
};

QTEST_MAIN(TestMyStationsUi)
#include "tst_my_stations_ui.moc"
