// The podcast screens on a scripted service, offscreen with the real QML: the podcasts screen's
// sections, chips, search, adding and importing (signed in and out), a show's episodes with
// progress and the player's episode, the episode menu, and the preview of a found show.
#include "podcast/podcast_providers.h"
#include "podcast_screen_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;

namespace {

// The cast gives null when there is no such object or it has another type. The callers use the
// result unchecked, so the screen has to be loaded before this is called.
PodcastsScreenModel *podcastsModel(UiFixture &f)
{
    return qobject_cast<PodcastsScreenModel *>(f.ui->find(u"podcastsScreenModel"_s));
}

// The rows as shown: "H:Subscribed", "S:title", "D:title" (with Add), "chips", "progress", "T:text".
QStringList podcastRowsOf(UiFixture &f)
{
    // The rows come from the model and not from the items on screen, so those scrolled out of view
    // are listed as well. Tests that care about what is drawn look for the items by name.
    QStringList out;
    for (const PodcastListRow &row : podcastsModel(f)->rows()->rows()) {
        switch (row.kind) {
        case PodcastListRow::Kind::Heading: out << u"H:"_s + row.text; break;
        case PodcastListRow::Kind::Show: out << u"S:"_s + row.show.title; break;
        case PodcastListRow::Kind::DiscoveredShow: out << u"D:"_s + row.show.title; break;
        case PodcastListRow::Kind::Chips: out << u"chips"_s; break;
        case PodcastListRow::Kind::Progress: out << u"progress"_s; break;
        case PodcastListRow::Kind::Text: out << u"T:"_s + row.text; break;
        }
    }
    return out;
}

// Two catalogue shows, two in the charts (one the same feed as a subscription could be), a
// category with a chart and one without.
PodcastService sampleService()
{
    PodcastService s;
    // Alpha has an author and 12 episodes, which lets a test check a full subtitle.
    s.catalogue = {podcastShowJson(u"alpha"_s, u"Alpha"_s, u"Ann"_s, 12), podcastShowJson(u"beta"_s, u"Beta"_s)};
    // The charts are kept by category, and the entry under an empty name is the whole charts.
    s.charts.insert(QString(), {podcastShowJson(u"hot1"_s, u"Hot One"_s), podcastShowJson(u"hot2"_s, u"Hot Two"_s)});
    s.charts.insert(u"News"_s, {podcastShowJson(u"news1"_s, u"News Hour"_s)});
    // Tech is a known category whose chart is empty, which is a different case from a category
    // that has no entry.
    s.charts.insert(u"Tech"_s, {});
    s.categories = {u"News"_s, u"Tech"_s};
    return s;
}

// The check macros leave a function with a bare return, so this helper has to return void. A
// failed check ends the helper only: the failure is recorded and the calling test goes on.
void openAddMenuItem(UiFixture &f, const char *item)
{
    QVERIFY(clickShown(f, u"podcastAddMenuButton"_s));
    QTRY_VERIFY(shown(f, item));
    QVERIFY(clickShown(f, QString::fromLatin1(item)));
    // What the item does runs once the menu has closed.
    QTRY_VERIFY(!shown(f, item));
    f.ui->settle();
}

// Types into the search field and lets the pause before the search run out.
void searchFor(UiFixture &f, const QString &text)
{
    QQuickItem *field = shownItems(f, u"podcastSearchField"_s).value(0);
    QVERIFY(field);
    field->forceActiveFocus();
    // Both the field and the model are emptied first, so that the typed text doesn't join an
    // earlier search and the model starts from the same point as the field.
    field->setProperty("text", QString());
    podcastsModel(f)->setSearchText(QString());
    f.ui->typeText(text);
    f.advance(PodcastsScreenModel::searchDelay);
}

} // namespace

// Each test builds its own service, changes it where needed, installs it and only then loads the
// screen, because loading already sends requests. Tests that need a listener sign in before
// loading. Replies arrive through the event loop, so results are awaited with the QTRY macros,
// while a check that nothing was sent first lets the loop settle.
class TestPodcastScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutBrowsingWorksAndAddingAsksToSignIn()
    {
        UiFixture f;
        PodcastService service = sampleService();
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        Messages messages(f);
        // Signed out, the screen still has its charts, chips and catalogue; just the Subscribed
        // section is absent.
        QTRY_COMPARE(podcastRowsOf(f), (QStringList{u"H:Top podcasts"_s, u"chips"_s, u"D:Hot One"_s, u"D:Hot Two"_s,
                                                    u"H:Browse"_s, u"S:Alpha"_s, u"S:Beta"_s}));
        QCOMPARE(textOf(f, "podcastsTitle"), u"Podcasts"_s);
        QTRY_VERIFY(shown(f, "podcastChip_all"));
        QVERIFY(shown(f, "podcastHeading_Top podcasts"));
        QCOMPARE(shownItems(f, u"podcastShowRow_Alpha"_s).value(0)->property("subtitle").toString(),
                 u"Ann • 12 episodes"_s);

        // The Add button lies inside a row that is clickable itself. The click has to reach the
        // button, which adds the show, and not the row, which opens the preview.
        QVERIFY(f.ui->click(itemInside(shownItems(f, u"podcastFoundRow_Hot One"_s).value(0), u"podcastAdd"_s)));
        openAddMenuItem(f, "podcastAddByUrl");
        // Signed out, the menu item ends in a message, so the address dialog must not open behind
        // it.
        QVERIFY(!shown(f, "addPodcastUrlDialog"));
        openAddMenuItem(f, "podcastImportOpml");
        // The three messages match the three attempts in order: the chart show's Add, adding by
        // address, and the import with its own wording.
        QTRY_COMPARE(messages.texts(), (QStringList{u"Sign in to add podcasts"_s, u"Sign in to add podcasts"_s,
                                                u"Sign in to import podcasts"_s}));
        // This goes past the menu and straight to the model, which has to refuse by itself too.
        podcastsModel(f)->addByUrl(u"https://feeds.test/x.xml"_s);
        QCOMPARE(messages.texts().last(), u"Sign in to add podcasts"_s);
        // A request sent late would be missed if the counts were taken at once, so the loop
        // settles first.
        f.ui->settle();
        QCOMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/subscriptions"_s), 0);
        QCOMPARE(podcastRequestsTo(f, "POST", u"/api/podcasts/feeds"_s), 0);

        // A found show opens its preview; a catalogue show its own screen.
        Pushes pushes(f);
        QVERIFY(clickShown(f, u"podcastFoundRow_Hot Two"_s));
        QCOMPARE(pushes.lastPage(), u"PodcastPreviewScreen"_s);
        // The whole show is handed to the page, so it can draw its title before any request of its
        // own.
        QCOMPARE(pushes.lastProperties().value(u"podcast"_s).value<Podcast>().show_id, u"hot2"_s);
        QVERIFY(clickShown(f, u"podcastShowRow_Beta"_s));
        QCOMPARE(pushes.lastPage(), u"PodcastDetailScreen"_s);
        QCOMPARE(pushes.lastProperties().value(u"podcast"_s).value<Podcast>().show_id, u"beta"_s);
        // A QML warning, such as a binding on a missing property, fails the test and is printed
        // with it.
        QVERIFY2(f.ui->warnings().isEmpty(), qPrintable(f.ui->warnings().join(u'\n')));
    }

    void theCatalogueShowsItsFailureInPlaceAndRetries()
    {
        QCOMPARE(Router::resolve(u"/podcasts"_s).page, u"PodcastsScreen"_s);
        UiFixture f;
        PodcastService service = sampleService();
        service.showsStatus = 503;
        // Without charts there is no section to show, so the failed catalogue leaves the list
        // without rows and the error text takes their place.
        service.charts.clear();
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        QTRY_COMPARE(textOf(f, "podcastListText"), u"Error: HTTP 503"_s);
        QVERIFY(podcastRowsOf(f).isEmpty());
        QVERIFY(shown(f, "podcastListRetry"));

        // The installed service still answers from this object, so a field changed now takes
        // effect with the next request. The tests that change it halfway rely on this.
        service.showsStatus = 200;
        QVERIFY(clickShown(f, u"podcastListRetry"_s));
        // There is no Browse heading, as no section stands above the catalogue.
        QTRY_COMPARE(podcastRowsOf(f), (QStringList{u"S:Alpha"_s, u"S:Beta"_s}));
        QVERIFY(!shown(f, "podcastListRetry"));
        QVERIFY(!shown(f, "podcastListText"));

        // An empty catalogue says how to fill it.
        service.catalogue.clear();
        // An emptied catalogue isn't noticed by itself; the shows have to be invalidated before
        // the screen asks for them again.
        invalidatePodcastShows(*f.registry);
        QTRY_COMPARE(textOf(f, "podcastListText"), u"No podcasts yet — add one with +"_s);
    }

    void subscribedShowsComeFirstAndLeaveTheCharts()
    {
        UiFixture f;
        PodcastService service = sampleService();
        // The index's copy of a subscribed show: another id, the same feed.
        QJsonObject mine = podcastShowJson(u"my-hot"_s, u"My Hot One"_s);
        // Inserting under an existing key replaces its value, so this show now has Hot One's feed
        // under its own id and title.
        mine.insert(u"feed_url"_s, service.charts.value(QString()).at(0).value(u"feed_url"_s));
        service.subscribed = {mine, podcastShowJson(u"own"_s, u"Own Show"_s)};
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        // Hot One is missing from the charts because its feed is subscribed, although neither its
        // id nor its title matches My Hot One.
        QTRY_COMPARE(podcastRowsOf(f),
                     (QStringList{u"H:Subscribed"_s, u"S:My Hot One"_s, u"S:Own Show"_s, u"H:Top podcasts"_s, u"chips"_s,
                                  u"D:Hot Two"_s, u"H:Browse"_s, u"S:Alpha"_s, u"S:Beta"_s}));
        QCOMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/subscriptions"_s), 1);

        // Signing out takes the subscribed shows away and the chart show comes back.
        f.registry->read(storeProvider.notifier())->clearOidcTokens();
        QTRY_COMPARE(podcastRowsOf(f).mid(0, 4),
                 (QStringList{u"H:Top podcasts"_s, u"chips"_s, u"D:Hot One"_s, u"D:Hot Two"_s}));

        // Signing in again while the screen is open brings them back.
        signInPodcasts(f);
        QTRY_COMPARE(podcastRowsOf(f).mid(0, 3), (QStringList{u"H:Subscribed"_s, u"S:My Hot One"_s, u"S:Own Show"_s}));
    }

    // The listener's shows come after the rest of the screen: they go in above the rows on show,
    // and the list stays at its top, where they are.
    void lateSubscribedShowsAreShownAtTheTop()
    {
        UiFixture f;
        PodcastService service = sampleService();
        service.subscribed = {podcastShowJson(u"own"_s, u"Own Show"_s)};
        // The delay lets the charts and the catalogue arrive first, which is the order this test
        // is about.
        service.subscriptionsDelayMs = 300;
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        // This has to be seen before the next check. If the subscribed shows were there from the
        // start, nothing would be inserted above the rows and the test would prove nothing.
        QTRY_COMPARE(podcastRowsOf(f).value(0), u"H:Top podcasts"_s);
        QTRY_COMPARE(podcastRowsOf(f).mid(0, 3), (QStringList{u"H:Subscribed"_s, u"S:Own Show"_s, u"H:Top podcasts"_s}));
        f.ui->settle();
        QQuickItem *list = f.ui->item(u"podcastRows"_s);
        // A list view may move its origin when rows go in above, so contentY being 0 wouldn't show
        // that it is at the top. atYBeginning takes the origin into account, and the message gives
        // both values on failure.
        QVERIFY2(list->property("atYBeginning").toBool(),
                 qPrintable(u"contentY %1, originY %2"_s.arg(list->property("contentY").toDouble())
                                .arg(list->property("originY").toDouble())));
    }

    void categoryChipsChooseAndClear()
    {
        UiFixture f;
        PodcastService service = sampleService();
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        QTRY_VERIFY(shown(f, "podcastChip_News"));
        QVERIFY(shownItems(f, u"podcastChip_all"_s).value(0)->property("selected").toBool());

        QVERIFY(clickShown(f, u"podcastChip_News"_s));
        // Browse in fourth place shows that both of the earlier chart shows are gone and News Hour
        // is the only one left.
        QTRY_COMPARE(podcastRowsOf(f).mid(0, 4),
                     (QStringList{u"H:Top podcasts"_s, u"chips"_s, u"D:News Hour"_s, u"H:Browse"_s}));
        QVERIFY(shownItems(f, u"podcastChip_News"_s).value(0)->property("selected").toBool());
        QVERIFY(!shownItems(f, u"podcastChip_all"_s).value(0)->property("selected").toBool());

        // The chosen chip again: the whole charts.
        QVERIFY(clickShown(f, u"podcastChip_News"_s));
        QTRY_COMPARE(podcastRowsOf(f).mid(0, 4),
                     (QStringList{u"H:Top podcasts"_s, u"chips"_s, u"D:Hot One"_s, u"D:Hot Two"_s}));
        QCOMPARE(podcastsModel(f)->chosenCategory(), QString());

        // A category with nothing charting keeps the section, with a word about it.
        QVERIFY(clickShown(f, u"podcastChip_Tech"_s));
        // Here the empty chart keeps its heading and chips, unlike an empty chart with no category
        // chosen.
        QTRY_COMPARE(podcastRowsOf(f).mid(0, 4), (QStringList{u"H:Top podcasts"_s, u"chips"_s,
                                                              u"T:Nothing charting here right now"_s, u"H:Browse"_s}));
        QVERIFY(clickShown(f, u"podcastChip_all"_s));
        QTRY_VERIFY(podcastRowsOf(f).contains(u"D:Hot One"_s));
        // Five requests for five states: all, News, all, Tech, all. Each choice asks again, so
        // going back to the whole charts fetches them anew, and clearing a chip sends no request
        // for that category.
        QCOMPARE(podcastRequests(f).filter(u"/trending"_s),
                 (QStringList{u"GET /api/podcasts/trending?limit=20"_s, u"GET /api/podcasts/trending?cat=News&limit=20"_s,
                              u"GET /api/podcasts/trending?limit=20"_s, u"GET /api/podcasts/trending?cat=Tech&limit=20"_s,
                              u"GET /api/podcasts/trending?limit=20"_s}));
    }

    void searchAsksTheIndexFromThreeCharacters()
    {
        UiFixture f;
        PodcastService service = sampleService();
        // The index knows Alpha's feed under another id and title. It has to stay out of Discover,
        // because the catalogue lists that feed already.
        QJsonObject indexCopy = podcastShowJson(u"idx-alpha"_s, u"Alpha (index)"_s);
        indexCopy.insert(u"feed_url"_s, service.catalogue.at(0).value(u"feed_url"_s));
        service.discovered = {indexCopy, podcastShowJson(u"far"_s, u"Alpine Radio"_s)};
        service.install(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        QTRY_VERIFY(podcastRowsOf(f).contains(u"S:Alpha"_s));

        QVERIFY(clickShown(f, u"podcastSearchButton"_s));
        QVERIFY(shown(f, "podcastSearchField"));
        QVERIFY(shownItems(f, u"podcastSearchField"_s).value(0)->hasActiveFocus());
        // The open search field takes the place of the title and the add menu, so neither may be
        // shown beside it.
        QVERIFY(!shown(f, "podcastAddMenuButton"));
        QVERIFY(!shown(f, "podcastsTitle"));
        // Nothing typed yet: the whole catalogue, under its heading.
        QCOMPARE(podcastRowsOf(f), (QStringList{u"H:In catalog"_s, u"S:Alpha"_s, u"S:Beta"_s}));

        // Loading the screen and opening the search have sent requests already; from here on the
        // list holds only what typing causes.
        f.service.clearRequests();
        f.ui->typeText(u"a"_s);
        // Each key starts the pause over. The two waits together come to nearly twice the delay,
        // yet neither reaches it after its own key, so nothing is sent until the last millisecond.
        // Then one request goes out with "al", and "a" is never searched for.
        f.advance(PodcastsScreenModel::searchDelay - std::chrono::milliseconds(1));
        f.ui->typeText(u"l"_s);
        f.advance(PodcastsScreenModel::searchDelay - std::chrono::milliseconds(1));
        QVERIFY(podcastRequests(f).isEmpty());
        f.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(podcastRowsOf(f), (QStringList{u"H:In catalog"_s, u"S:Alpha"_s}));
        // Two characters search the catalogue alone; the list has no request to the index.
        QCOMPARE(podcastRequests(f), QStringList{u"GET /api/podcasts/shows?limit=50&offset=0&q=al"_s});

        f.ui->typeText(u"p"_s);
        f.advance(PodcastsScreenModel::searchDelay);
        QTRY_COMPARE(podcastRowsOf(f),
                     (QStringList{u"H:In catalog"_s, u"S:Alpha"_s, u"H:Discover"_s, u"D:Alpine Radio"_s}));
        // The third character brings the index in. The catalogue is searched for "alp" as well, so
        // this checks that the request is among those sent rather than the only one.
        QVERIFY(podcastRequests(f).contains(u"GET /api/podcasts/discover?limit=50&q=alp"_s));

        // With the index emptied and no catalogue title matching "zzz", both parts come back
        // empty, and the text for no matches replaces the rows.
        service.discovered.clear();
        searchFor(f, u"zzz"_s);
        QTRY_COMPARE(textOf(f, "podcastListText"), u"No matches"_s);
        QVERIFY(podcastRowsOf(f).isEmpty());

        // Escape closes the search and forgets its text.
        QTest::keyClick(&f.ui->window(), Qt::Key_Escape);
        f.ui->settle();
        QVERIFY(!podcastsModel(f)->searching());
        QCOMPARE(podcastsModel(f)->searchText(), QString());
        // The search text is also held in a provider outside the model. If it were left there, the
        // old search would outlast the closed field.
        QCOMPARE(f.registry->read(podcastSearchProvider), QString());
        QVERIFY(shown(f, "podcastsTitle"));
        QTRY_VERIFY(podcastRowsOf(f).contains(u"H:Browse"_s));
    }

    void addingByUrlChecksTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("sent"); // the feed_url sent; "" for nothing sent
        // The address is refused before anything is sent, so the status in this row and the next
        // two plays no part.
        QTest::newRow("another scheme") << u"ftp://feeds.test/x.xml"_s << 200
                                        << QStringList{u"Enter a valid http(s) URL"_s} << QString();
        QTest::newRow("no scheme") << u"feeds.test/x.xml"_s << 200 << QStringList{u"Enter a valid http(s) URL"_s}
                                   << QString();
        // Spaces alone are trimmed to nothing and pass without a message, unlike a wrong address.
        QTest::newRow("blank") << u"   "_s << 200 << QStringList() << QString();
        // The spaces around the address are cut off, but its capitals are kept, since the path of
        // an address can depend on case.
        QTest::newRow("scheme in capitals, padded") << u"  HTTPS://FEEDS.TEST/NEW.XML "_s << 200
                                                    << QStringList{u"Adding podcast…"_s} << u"HTTPS://FEEDS.TEST/NEW.XML"_s;
        QTest::newRow("refused") << u"http://feeds.test/bad.xml"_s << 422
                                 << QStringList{u"Adding podcast…"_s, u"Could not add that feed"_s}
                                 << u"http://feeds.test/bad.xml"_s;
    }
    void addingByUrlChecksTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        QFETCH(QString, sent);
        UiFixture f;
        PodcastService service = sampleService();
        service.changeStatus = status;
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        Messages shownMessages(f);
        Pushes pushes(f);
        QTRY_VERIFY(podcastRowsOf(f).contains(u"S:Alpha"_s));
        // The screen has fetched the catalogue by now, so the later check compares with this count
        // and not with a fixed number.
        const int showFetches = podcastRequestsTo(f, "GET", u"/api/podcasts/shows"_s);

        openAddMenuItem(f, "podcastAddByUrl");
        QTRY_VERIFY(shown(f, "podcastUrlField"));
        QVERIFY(shownItems(f, u"podcastUrlField"_s).value(0)->hasActiveFocus());
        f.ui->typeText(typed);
        QVERIFY(clickShown(f, u"podcastUrlAdd"_s));
        // Waiting for a message would pass before an unwanted request had time to appear. The loop
        // therefore runs for a while, and then the exact messages and the absence of a request are
        // checked.
        if (sent.isEmpty()) {
            f.ui->settle(100);
            QCOMPARE(shownMessages.texts(), messages);
            QCOMPARE(podcastRequestsTo(f, "POST", u"/api/podcasts/feeds"_s), 0);
            return;
        }
        QTRY_COMPARE(shownMessages.texts(), messages);
        // The message "Adding podcast…" can be up before the request has arrived, so the request
        // is awaited separately.
        QTRY_COMPARE(f.service.requestsTo(u"/api/podcasts/feeds"_s).size(), 1);
        const auto posts = f.service.requestsTo(u"/api/podcasts/feeds"_s);
        const QJsonObject body = QJsonDocument::fromJson(posts.at(0).body).object();
        QCOMPARE(body.value(u"feed_url"_s).toString(), sent);
        // The source tells the service where the address came from: "user" for one typed in,
        // "index" for a show added from the charts.
        QCOMPARE(body.value(u"source"_s).toString(), u"user"_s);
        // A refused feed leaves the listener on the same screen, with only the messages to tell
        // them.
        if (status != 200) {
            QCOMPARE(pushes.spy.size(), 0);
            return;
        }
        // The new show opens, and the catalogue starts over to list it.
        QTRY_COMPARE(pushes.lastPage(), u"PodcastDetailScreen"_s);
        QCOMPARE(pushes.lastProperties().value(u"podcast"_s).value<Podcast>().show_id, u"new"_s);
        QTRY_COMPARE(podcastRequestsTo(f, "GET", u"/api/podcasts/shows"_s), showFetches + 1);
    }

    void addingAChartShow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("added") << 200 << QStringList{u"Adding podcast…"_s};
        QTest::newRow("refused") << 500 << QStringList{u"Adding podcast…"_s, u"Could not add that podcast"_s};
    }
    void addingAChartShow()
    {
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        UiFixture f;
        PodcastService service = sampleService();
        service.changeStatus = status;
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        Messages shownMessages(f);
        Pushes pushes(f);
        QTRY_VERIFY(shown(f, "podcastFoundRow_Hot One"));
        // Signed in, the same button that asked for a sign-in before now sends the show's feed.
        QVERIFY(f.ui->click(itemInside(shownItems(f, u"podcastFoundRow_Hot One"_s).value(0), u"podcastAdd"_s)));
        QTRY_COMPARE(shownMessages.texts(), messages);
        QTRY_COMPARE(f.service.requestsTo(u"/api/podcasts/feeds"_s).size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(f.service.requestsTo(u"/api/podcasts/feeds"_s).value(0).body).object();
        QCOMPARE(body.value(u"feed_url"_s).toString(), u"http://feeds.test/hot1.xml"_s);
        QCOMPARE(body.value(u"source"_s).toString(), u"index"_s);
        if (status == 200) {
            // The page opens with the show from the service's reply, titled Added Show, and not
            // with the chart's Hot One, because the added show may have another id.
            QTRY_COMPARE(pushes.lastProperties().value(u"podcast"_s).value<Podcast>().title, u"Added Show"_s);
            // "Adding podcast…" goes once the show is there.
            QCOMPARE(shownMessages.hides.size(), 1);
        } else {
            // A refusal opens nothing; the second message is all that follows.
            QCOMPARE(pushes.spy.size(), 0);
        }
    }

    void importingOpml_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QStringList>("messages");
        const QByteArray opml = "<opml version=\"2.0\"><body><outline xmlUrl=\"http://feeds.test/a.xml\"/></body></opml>";
        const QString importing = u"Importing… this can take a minute"_s;
        QTest::newRow("some failed") << opml << 200 << QByteArray(sq("{'added':3,'failed':1}"))
                                     << QStringList{importing, u"Imported 3 podcast(s), 1 failed"_s};
        QTest::newRow("none failed") << opml << 200 << QByteArray(sq("{'added':2,'failed':0}"))
                                     << QStringList{importing, u"Imported 2 podcast(s)"_s};
        QTest::newRow("failed missing") << opml << 200 << QByteArray(sq("{'added':1}"))
                                        << QStringList{importing, u"Imported 1 podcast(s)"_s};
        QTest::newRow("refused") << opml << 400 << QByteArray() << QStringList{importing, u"Import failed"_s};
        // An empty file is dropped before the import starts, so not even the "Importing…" message
        // appears and the summary is never asked for.
        QTest::newRow("empty file") << QByteArray() << 200 << QByteArray() << QStringList();
    }
    void importingOpml()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QByteArray, summary);
        QFETCH(QStringList, messages);
        UiFixture f;
        PodcastService service = sampleService();
        service.changeStatus = status;
        // The summary is what the service answers to the import, so the closing message is built
        // from it and not from the outlines in the file.
        service.importSummary = summary;
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        Messages shownMessages(f);
        QTRY_VERIFY(podcastRowsOf(f).contains(u"S:Alpha"_s));

        const QString path = f.dir.filePath(u"subscriptions.opml"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing writes out what is still buffered; the model opens the file by its path and
        // would otherwise find it short or empty.
        out.close();
        // Signed in, the menu opens the file picker (QtQuick.Dialogs and what its own dialog needs
        // are installed); the file picked is read here and sent.
        openAddMenuItem(f, "podcastImportOpml");
        QObject *picker = f.ui->find(u"opmlPicker"_s);
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("visible").toBool());
        // A QML module missing for the dialog would show up here as a warning, so the check comes
        // while the dialog is open.
        QVERIFY2(f.ui->warnings().isEmpty(), qPrintable(f.ui->warnings().join(u'\n')));
        // A file dialog can't be worked by the test, so it is dismissed and the path goes straight
        // to the method that reads a picked file. The call is made by name because the dialog is
        // known here only as a QObject.
        QMetaObject::invokeMethod(picker, "reject");
        podcastsModel(f)->importOpmlFile(QUrl::fromLocalFile(path));
        if (messages.isEmpty()) {
            f.ui->settle(100);
            QVERIFY(shownMessages.texts().isEmpty());
            QCOMPARE(podcastRequestsTo(f, "POST", u"/api/podcasts/import-opml"_s), 0);
            return;
        }
        QTRY_COMPARE(shownMessages.texts(), messages);
        QTRY_COMPARE(f.service.requestsTo(u"/api/podcasts/import-opml"_s).size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(f.service.requestsTo(u"/api/podcasts/import-opml"_s).value(0).body).object();
        // The file travels whole, as one JSON string under "opml"; the client doesn't pick it
        // apart.
        QCOMPARE(body.value(u"opml"_s).toString(), QString::fromUtf8(file));
    }

    void anOpmlFileIsReadAsUtf8WithReplacement()
    {
        UiFixture f;
        PodcastService service = sampleService();
        service.install(f);
        signInPodcasts(f);
        QVERIFY(loadScreen(f, u"PodcastsScreen"_s));
        const QString path = f.dir.filePath(u"latin1.xml"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // E9 is é in Latin-1, but in UTF-8 it opens a sequence of three bytes. The "<" after it
        // can't continue one, so the single byte becomes one U+FFFD and the tag behind it stays
        // whole.
        out.write("<opml><head><title>Caf\xe9</title></head></opml>");
        out.close();
        podcastsModel(f)->importOpmlFile(QUrl::fromLocalFile(path));
        QTRY_COMPARE(podcastRequestsTo(f, "POST", u"/api/podcasts/import-opml"_s), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(f.service.requestsTo(u"/api/podcasts/import-opml"_s).at(0).body).object();
        // The import goes ahead in spite of the bad byte: one letter of a title is lost, not the
        // whole file.
        QCOMPARE(body.value(u"opml"_s).toString(), u"<opml><head><title>Caf\uFFFD</title></head></opml>"_s);
    }
};

// Loading QML and sending keys and clicks need a window system, even an offscreen one, so a core
// application wouldn't do here.
QTEST_MAIN(TestPodcastScreens)
#include "tst_podcast_screens.moc"
