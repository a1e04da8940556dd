/*
 * Runs the browse, station collection and search screens against a scripted HTTP service and reads
 * the result back from the QML items by object name. A test first routes its canned JSON, and
 * where the choice of sections matters it serves a config document, then it loads the screen, so
 * the answers are in place when the screen asks for them. Checks on content that arrives over HTTP
 * wait with QTRY macros, while plain QCOMPARE marks state that must already hold. Each test builds
 * its own UiFixture, so tests share no routes or provider state.
 */
#include "catalogue/radio_providers.h"
#include "catalogue_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

class TestBrowseUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeTabsShareTheWidthAndFourScroll()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/stations/topvote/50"), stationsJson(3, QStringLiteral("Top")));
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'browseSections':[{'kind':'topVoted'},{'kind':'countries'},"
                               "{'kind':'tag','source':'jazz','title':'Jazz and more jazz'}]}}");
        QVERIFY(loadScreen(f, QStringLiteral("BrowseScreen")));
        QQuickItem *bar = firstItem(f, QStringLiteral("browseTabs"));
        QVERIFY(bar);
        for (int i = 0; i < 3; ++i) {
            QQuickItem *tab = firstItem(f, QStringLiteral("browseTab_%1").arg(i));
            QVERIFY(tab);
            // Three tabs have two gaps between them. With 400 available and a spacing of 8, each
            // share is (400 - 16) / 3 = 128. The tolerance below leaves room for rounding.
            const qreal share = (bar->property("availableWidth").toReal() - 2 * bar->property("spacing").toReal()) / 3;
            QVERIFY2(qAbs(tab->width() - share) < 1.5, qPrintable(QString::number(tab->width())));
        }
        // The first section is the opening tab, so the three top voted stations show without a
        // click.
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 3);
        QCOMPARE(firstItem(f, QStringLiteral("browseTab_2"))->property("text").toString(), QStringLiteral("Jazz and more jazz"));

        // Another set of sections: four tabs, each as wide as its label, from the left edge.
        clickShown(f, QStringLiteral("browseTab_2"));
        // The last tab is chosen before the sections change, so the index checked next can only be
        // 0 if the bar went back to its first tab.
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'browseSections':[{'kind':'topVoted'},{'kind':'countries'},"
                               "{'kind':'tags'},{'kind':'tag','source':'jazz','title':'Jazz and more jazz'}]}}");
        QCOMPARE(bar->property("currentIndex").toInt(), 0);
        // x adds up the widths and gaps so far, so a stray gap or offset fails the check. Widths
        // of 80 and 90 with a spacing of 4 put the first three tabs at 0, 84 and 178.
        qreal x = 0;
        for (int i = 0; i < 4; ++i) {
            // Tabs are looked up by name again after each config, since a rebuild replaces the
            // buttons; only the bar itself is kept in a pointer.
            QQuickItem *tab = firstItem(f, QStringLiteral("browseTab_%1").arg(i));
            QVERIFY(tab);
            QCOMPARE(tab->width(), tab->implicitWidth());
            QCOMPARE(tab->x(), x);
            x += tab->width() + bar->property("spacing").toReal();
        }
        QVERIFY(firstItem(f, QStringLiteral("browseTab_0"))->width() != firstItem(f, QStringLiteral("browseTab_2"))->width());

        // A new title for the same sections rebuilds the buttons: the bar still marks the chosen tab.
        QVERIFY(clickShown(f, QStringLiteral("browseTab_1")));
        // Only the last title differs from the document before. Kinds, sources and order are the
        // same, so the choice must survive here, unlike after the change of sections above.
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'browseSections':[{'kind':'topVoted'},{'kind':'countries'},"
                               "{'kind':'tags'},{'kind':'tag','source':'jazz','title':'Jazz'}]}}");
        QTRY_COMPARE(firstItem(f, QStringLiteral("browseTab_3"))->property("text").toString(), QStringLiteral("Jazz"));
        QTRY_COMPARE(bar->property("currentIndex").toInt(), 1);
        // The index belongs to the bar and the checked mark to the new button, so both are
        // compared.
        QVERIFY(firstItem(f, QStringLiteral("browseTab_1"))->property("checked").toBool());
        f.ui->window().grabWindow().save(QStringLiteral("browse_screen.png"));
    }

    void countryWithoutCodeOpensAFlatListByName()
    {
        UiFixture f;
        // The rows cover three forms of input: a lower-case code with a numeric count, a count of
        // zero, and an empty code with the count as a string. The zero entry gets no row, which
        // leaves Germany at 0 and Kosovo at 1.
        routeJson(f, QStringLiteral("/api/radio/countries"),
                  R"([{"name":"Germany","countrycode":"de","stationcount":12},{"name":"Empty","countrycode":"EM","stationcount":0},
                      {"name":"Kosovo","countrycode":"","stationcount":"4"}])");
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'browseSections':[{'kind':'countries'},{'kind':'topVoted'}]}}");
        QVERIFY(loadScreen(f, QStringLiteral("BrowseScreen")));
        Pushes pushes(f);
        QTRY_COMPARE(shownItems(f, QStringLiteral("namedCountRow")).size(), 2);
        QVERIFY(!shown(f, "listFilter"));
        const auto counts = shownItems(f, QStringLiteral("namedCountCount"));
        QCOMPARE(counts.value(1)->property("text").toString(), QStringLiteral("4"));

        QVERIFY(clickShown(f, QStringLiteral("namedCountRow"), 1));
        QCOMPARE(pushes.lastPage(), QStringLiteral("StationCollectionScreen"));
        // The pushed properties are kept and handed to the real page below, so the test also
        // proves that they are enough to load it.
        const QVariantMap props = pushes.lastProperties();
        QCOMPARE(props.value(QStringLiteral("listKind")).toString(), QStringLiteral("byCountry"));
        QCOMPARE(props.value(QStringLiteral("title")).toString(), QStringLiteral("Kosovo"));

        // The pushed page lists the country's stations by its name.
        routeJson(f, QStringLiteral("/api/radio/stations/bycountry/Kosovo"), stationsJson(2, QStringLiteral("Ks")));
        QVERIFY(loadScreen(f, QStringLiteral("StationCollectionScreen"), props));
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 2);
        QCOMPARE(textOf(f, "placeTitle"), QStringLiteral("Kosovo"));

        // A country with a code opens its place.
        QVERIFY(loadScreen(f, QStringLiteral("BrowseScreen")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("namedCountRow")).size(), 2);
        QVERIFY(clickShown(f, QStringLiteral("namedCountRow"), 0));
        QCOMPARE(pushes.lastPage(), QStringLiteral("PlaceScreen"));
        // The service sent "de"; the place that is pushed must equal the one for "DE".
        QCOMPARE(pushes.lastProperties().value(QStringLiteral("place")).value<PlaceRef>(), PlaceRef(QStringLiteral("DE")));
    }

    void tagListFailureShowsInPlace()
    {
        UiFixture f;
        // The body is not JSON, and the message expected below is made from the status instead.
        routeJson(f, QStringLiteral("/api/radio/tags"), "down", 503);
        serveConfigDocument(f, "{'schemaVersion':1,'nav':{'browseSections':[{'kind':'tags'},{'kind':'topVoted'}]}}");
        QVERIFY(loadScreen(f, QStringLiteral("BrowseScreen")));
        QTRY_VERIFY(shown(f, "namedCountError"));
        QCOMPARE(textOf(f, "namedCountError"), QStringLiteral("Error: HTTP 503"));
    }

    void emptyTopVotedSaysSo()
    {
        // No config document is served, so this test relies on the sections used without one
        // opening on top voted.
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/stations/topvote/50"), "[]");
        QVERIFY(loadScreen(f, QStringLiteral("BrowseScreen")));
        QTRY_VERIFY(shown(f, "topVotedEmpty"));
        QCOMPARE(textOf(f, "topVotedEmpty"), QStringLiteral("No stations found"));
    }

    void searchResultsFollowTheQuery()
    {
        UiFixture f;
        // One handler answers both queries: "none" gives an empty list, and other text gives three
        // stations named after it.
        f.service.route("GET", QStringLiteral("/api/radio/stations/search"), [](const ScriptedHttpPeer::Request &r) {
            const QString q = r.query.queryItemValue(QStringLiteral("q"));
            return ScriptedHttpPeer::Reply::json(200, q == QLatin1String("none") ? QByteArray("[]") : stationsJson(3, q));
        });
        QVERIFY(loadScreen(f, QStringLiteral("StationSearchResults")));
        QVERIFY(shown(f, "searchPrompt"));
        QCOMPARE(textOf(f, "searchPrompt"), QStringLiteral("Type to search stations"));
        // An empty query must not reach the service at all.
        QVERIFY(f.service.requestsTo(QStringLiteral("/api/radio/stations/search")).isEmpty());

        f.registry->read(searchQueryProvider.notifier()).setState(QStringLiteral("jazz"));
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 3);
        QVERIFY(!shown(f, "searchPrompt"));
        // Counted before the query changes again, so the single request is the one for "jazz".
        const auto requests = f.service.requestsTo(QStringLiteral("/api/radio/stations/search"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.queryItemValue(QStringLiteral("limit")), QStringLiteral("50"));

        f.registry->read(searchQueryProvider.notifier()).setState(QStringLiteral("none"));
        QTRY_VERIFY(shown(f, "pagedListEmpty"));
        QCOMPARE(textOf(f, "pagedListEmpty"), QStringLiteral("No stations found"));

        // Clearing the query must bring back the prompt, not the empty-result text of the query
        // before.
        f.registry->read(searchQueryProvider.notifier()).setState(QString());
        QTRY_VERIFY(shown(f, "searchPrompt"));
    }
};

QTEST_MAIN(TestBrowseUi)
#include "tst_browse_ui.moc"
