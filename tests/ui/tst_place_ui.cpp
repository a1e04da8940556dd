/*
 * Checks how the place screen presents a country: as a flat list, as a tree of regions and cities
 * with stations inside, or as an error. Each test scripts the answer for a place node and, where
 * needed, for its stations, loads the screen and clicks through the rows. The visible rows are
 * then counted, and the recorded requests show which country, region, city or page was asked for.
 * The rows of the tree form one flat sequence on the screen, so click indexes depend on what is
 * expanded.
 */
#include "catalogue_fixture.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Builds a place whose children are cities c0, c1 and so on, named Town 0, Town 1 and so on, with
// 2 stations each. The total of 50 is fixed and not a sum: 40 towns and 5 others would make 85. A
// test that relies on matching totals has to write its own node.
QByteArray citiesNode(const QString &name, int cities, int other)
{
    QJsonArray children;
    for (int i = 0; i < cities; ++i)
        children.append(QJsonObject{{QStringLiteral("city"), QStringLiteral("c%1").arg(i)},
                                    {QStringLiteral("name"), QStringLiteral("Town %1").arg(i)},
                                    {QStringLiteral("stationcount"), 2}});
    return QJsonDocument(QJsonObject{{QStringLiteral("name"), name},
                                     {QStringLiteral("stationcount"), 50},
                                     {QStringLiteral("children"), children},
                                     {QStringLiteral("other"), other}})
        .toJson(QJsonDocument::Compact);
}

// Makes the properties PlaceScreen is loaded with. With the title left empty, the heading has to
// come from the node's name once it has arrived.
QVariantMap country(const char *cc, const char *title = "")
{
    return {{QStringLiteral("place"), QVariant::fromValue(PlaceRef(QString::fromLatin1(cc)))},
            {QStringLiteral("title"), QString::fromLatin1(title)},
            {QStringLiteral("trail"), QStringList()}};
}

} // namespace

class TestPlaceUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With a single city and no other stations there is nothing to choose between, so the screen
    // must skip the tree and list the stations directly.
    void countryWithOneChildShowsTheFlatList()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/places/LU"), citiesNode(QStringLiteral("Luxembourg"), 1, 0));
        QJsonArray lux;
        for (int i = 0; i < 4; ++i)
            lux.append(stationJson(QStringLiteral("lu%1").arg(i), QStringLiteral("Lux %1").arg(i),
                                   {{QStringLiteral("country"), QStringLiteral("Luxembourg")},
                                    {QStringLiteral("city"), QStringLiteral("Esch")}}));
        routeJson(f, QStringLiteral("/api/radio/stations/byplace"), QJsonDocument(lux).toJson(QJsonDocument::Compact));
        QVERIFY(loadScreen(f, QStringLiteral("PlaceScreen"), country("LU")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("stationTile")).size(), 4);
        QVERIFY(!shown(f, "placeTree"));
        // No title was passed in, so this name comes from the place's answer.
        QCOMPARE(shownItems(f, QStringLiteral("placeTitle")).value(0)->property("text").toString(),
                 QStringLiteral("Luxembourg"));
        const auto requests = f.service.requestsTo(QStringLiteral("/api/radio/stations/byplace"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.queryItemValue(QStringLiteral("cc")), QStringLiteral("LU"));
        // The region must be absent altogether. A region of "-" would ask for the stations without
        // one, which is a different list.
        QVERIFY(!requests[0].query.hasQueryItem(QStringLiteral("region")));
        // The rows leave out the country they are listed under.
        QCOMPARE(textOf(f, "stationTileSubtitle"), QStringLiteral("Esch"));
    }

    void otherPlacesListTheRegionlessStationsUntilAFilterIsTyped()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/places/DE"), citiesNode(QStringLiteral("Germany"), 40, 5));
        // Five stations come back only for the region "-", and any other query gets an empty list.
        // The five tiles below therefore prove that the right question was asked.
        f.service.route("GET", QStringLiteral("/api/radio/stations/byplace"), [](const ScriptedHttpPeer::Request &r) {
            const bool noRegion = r.query.queryItemValue(QStringLiteral("region")) == QLatin1String("-");
            return ScriptedHttpPeer::Reply::json(200, noRegion ? stationsJson(5, QStringLiteral("Loose")) : QByteArray("[]"));
        });
        QVERIFY(loadScreen(f, QStringLiteral("PlaceScreen"), country("DE")));
        QTRY_VERIFY(shown(f, "placeTree"));
        QVERIFY(shown(f, "placeOther"));
        QCOMPARE(textOf(f, "placeOtherHeading"), QStringLiteral("Other places"));
        // The number comes from the node's "other" value, while the tiles come from a separate
        // request.
        QCOMPARE(textOf(f, "placeOtherCount"), QStringLiteral("5"));
        QCOMPARE(textOf(f, "placeAllStationsLabel"), QStringLiteral("All stations in Germany"));
        QTRY_COMPARE(shownItems(f, QStringLiteral("inlineStationTile")).size(), 5);
        const auto requests = f.service.requestsTo(QStringLiteral("/api/radio/stations/byplace"));
        QCOMPARE(requests.value(0).query.queryItemValue(QStringLiteral("region")), QStringLiteral("-"));

        QVERIFY(shown(f, "placeFilter"));
        QVERIFY(clickShown(f, QStringLiteral("placeFilter")));
        // Lower case on purpose matches names that start with a capital. The filter applies to
        // place names, so the block of other stations must go while it is in use.
        f.ui->typeText(QStringLiteral("town 1"));
        f.ui->settle();
        QVERIFY(!shown(f, "placeOther"));
        QCOMPARE(shownItems(f, QStringLiteral("inlineStationTile")).size(), 0);
        // "Town 1" and "Town 10" … "Town 19"
        QCOMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 11);

        QVERIFY(clickShown(f, QStringLiteral("placeFilterClear"), 0));
        QVERIFY(shown(f, "placeOther"));
        // Clearing brings back all 40 rows and the other places, so filtering hides rows without
        // losing them.
        QCOMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 40);
    }

    // Follows the rows through two levels. Both regions hold towns with the same names and codes,
    // so the order of the rows and the region in the request are what tell them apart.
    void oneRegionExpandedAtATimeAndItsCitiesInside()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/places/DE"),
                  R"({"name":"Germany","stationcount":9,"other":0,"children":[
                       {"code":"DE-BY","name":"Bavaria","type":"State","stationcount":5},
                       {"code":"DE-HH","name":"Hamburg","type":"City-state","stationcount":4}]})");
        // Bavaria has one station outside its cities and Hamburg has none, so the block of other
        // stations appears only under Bavaria.
        routeJson(f, QStringLiteral("/api/radio/places/DE/DE-BY"), citiesNode(QStringLiteral("Bavaria"), 2, 1));
        routeJson(f, QStringLiteral("/api/radio/places/DE/DE-HH"), citiesNode(QStringLiteral("Hamburg"), 2, 0));
        routeJson(f, QStringLiteral("/api/radio/stations/byplace"), stationsJson(2, QStringLiteral("S")));
        QVERIFY(loadScreen(f, QStringLiteral("PlaceScreen"), country("DE")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 2);
        // A state's type is not worth a line; other kinds are.
        const auto types = shownItems(f, QStringLiteral("placeChildType"));
        QCOMPARE(types.size(), 1);
        QCOMPARE(types[0]->property("text").toString(), QStringLiteral("City-state"));

        QVERIFY(clickShown(f, QStringLiteral("placeChildRow"), 0));
        QTRY_COMPARE(shownItems(f, QStringLiteral("regionBody")).size(), 1);
        // Two regions and Bavaria's two towns make 4 rows: Bavaria, Town 0, Town 1, Hamburg.
        QTRY_COMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 4);
        QCOMPARE(textOf(f, "placeOtherHeading"), QStringLiteral("Other"));

        // Hamburg replaces Bavaria.
        QVERIFY(clickShown(f, QStringLiteral("placeChildRow"), 3));
        QTRY_COMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 4);
        // The count is 4 with either region open, so the order is what shows the change: Hamburg
        // now follows Bavaria directly and the towns come after it.
        auto names = shownItems(f, QStringLiteral("placeChildName"));
        QCOMPARE(names.value(0)->property("text").toString(), QStringLiteral("Bavaria"));
        QCOMPARE(names.value(1)->property("text").toString(), QStringLiteral("Hamburg"));
        QCOMPARE(names.value(2)->property("text").toString(), QStringLiteral("Town 0"));

        // A city inside Hamburg opens without closing Hamburg.
        QVERIFY(clickShown(f, QStringLiteral("placeChildRow"), 2));
        QTRY_COMPARE(shownItems(f, QStringLiteral("inlineStationTile")).size(), 2);
        QCOMPARE(shownItems(f, QStringLiteral("regionBody")).size(), 1);
        QCOMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 4);
        const auto cityRequest = f.service.requestsTo(QStringLiteral("/api/radio/stations/byplace")).constLast();
        // Bavaria has a city c0 too, so the request must name the region along with the city.
        QCOMPARE(cityRequest.query.queryItemValue(QStringLiteral("region")), QStringLiteral("DE-HH"));
        QCOMPARE(cityRequest.query.queryItemValue(QStringLiteral("city")), QStringLiteral("c0"));
    }

    void inlineStationsShowMoreLoadsTheNextPage()
    {
        UiFixture f;
        routeJson(f, QStringLiteral("/api/radio/places/DE"), citiesNode(QStringLiteral("Germany"), 2, 0));
        // The first page is full with 100 stations and the next has 3. The offset goes into the
        // stations' prefix, P0 or P100, which keeps the two pages apart.
        f.service.route("GET", QStringLiteral("/api/radio/stations/byplace"), [](const ScriptedHttpPeer::Request &r) {
            const int offset = r.query.queryItemValue(QStringLiteral("offset")).toInt();
            return ScriptedHttpPeer::Reply::json(200, stationsJson(offset == 0 ? 100 : 3, QStringLiteral("P%1").arg(offset)));
        });
        QVERIFY(loadScreen(f, QStringLiteral("PlaceScreen"), country("DE")));
        QTRY_COMPARE(shownItems(f, QStringLiteral("placeChildRow")).size(), 2);
        QVERIFY(clickShown(f, QStringLiteral("placeChildRow"), 0));
        QTRY_COMPARE(shownItems(f, QStringLiteral("inlineStationTile")).size(), 100);
        QObject *more = firstItem(f, QStringLiteral("inlineShowMore"));
        QVERIFY(more && more->property("visible").toBool());
        // Below the fold: pressed through its signal rather than a click at its place.
        QVERIFY(QMetaObject::invokeMethod(more, "clicked"));
        // The new page is added to the tiles already there, 100 and 3, and does not replace them.
        QTRY_COMPARE(shownItems(f, QStringLiteral("inlineStationTile")).size(), 103);
        const auto last = f.service.requestsTo(QStringLiteral("/api/radio/stations/byplace")).constLast();
        // The offset equals the number of stations already loaded. Asking from 0 again would
        // return the first page once more.
        QCOMPARE(last.query.queryItemValue(QStringLiteral("offset")), QStringLiteral("100"));
        QCOMPARE(last.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));
        // A page of 3 is shorter than the limit of 100, so there is nothing left to fetch and the
        // button must go.
        QVERIFY(!more->property("visible").toBool());
    }

    void failedNodeShowsTheErrorUnderTheTitle()
    {
        UiFixture f;
        // The body is not JSON, yet the message must give the HTTP status and not a parsing
        // problem.
        routeJson(f, QStringLiteral("/api/radio/places/FR"), "nope", 500);
        // The node never arrives to supply a name, so the title has to come from these properties.
        // The trail replaces the empty one from country() and becomes the subtitle.
        QVariantMap props = country("FR", "France");
        props.insert(QStringLiteral("trail"), QStringList{QStringLiteral("Europe")});
        QVERIFY(loadScreen(f, QStringLiteral("PlaceScreen"), props));
        QTRY_VERIFY(shown(f, "placeError"));
        QCOMPARE(textOf(f, "placeError"), QStringLiteral("Error: HTTP 500"));
        QCOMPARE(textOf(f, "placeTitle"), QStringLiteral("France"));
        QCOMPARE(textOf(f, "placeSubtitle"), QStringLiteral("Europe"));
    }
};

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestPlaceUi)
#include "tst_place_ui.moc"
