/*
 * Checks the decisions behind the catalogue screens with Qt Test: which place a station opens,
 * when a place shows a tree or a flat list, what the titles, subtitles and footers say, and where
 * a row leads. Small helpers build stations, places and nodes in memory, and the tests pass them
 * to static rule functions or to freshly created models and compare the results. A slot whose name
 * ends in _data fills a table, and Qt Test then runs the slot of the same name without that ending
 * once per row. The test class has no fields, so the tests share no state and do not depend on
 * their order.
 */
#include "catalogue/browse_tabs_model.h"
#include "catalogue/named_count_source.h"
#include "catalogue/place_level_model.h"
#include "catalogue/place_rules.h"
#include "catalogue/places_bridge.h"
#include "catalogue/station_picker_model.h"
#include "catalogue/station_text.h"
#include "playback/player_bridge.h"

#include <QTest>

using namespace wavelorn;

namespace {

// The country name defaults to Germany whatever code is passed, so a row for another country has
// to hand in its own name, as the French one does. The fixed id plays no part in the place rules
// checked here.
RadioStation located(const QString &cc, const QString &iso, const QString &city, const QString &region = {},
                     const QString &country = QStringLiteral("Germany"))
{
    RadioStation s;
    s.stationuuid = QStringLiteral("s");
    s.countrycode = cc;
    s.iso_3166_2 = iso;
    s.city = city;
    s.region = region;
    s.country = country;
    return s;
}

// Sets the code and leaves the city unset, which is what makes childPlace() fill the region part
// of a place. The default type "State" is one that childSubtitle() does not show.
PlaceChild region(const QString &code, const QString &name, const QString &type = QStringLiteral("State"))
{
    PlaceChild c;
    c.code = code;
    c.name = name;
    c.type = type;
    c.stationcount = 3;
    return c;
}

// The counterpart of region(): the city key is set and the code stays unset, so childPlace() fills
// the city part. The key is the lower-case form in most tests, while the name is what gets
// displayed.
PlaceChild city(const QString &key, const QString &name)
{
    PlaceChild c;
    c.city = key;
    c.name = name;
    c.stationcount = 2;
    return c;
}

// The station count is always 40 and is not derived from the children or from other, so the tests
// can vary those two freely. The list is taken by value and then moved, so a caller's own list
// survives and can be passed twice, as treeOrFlat() does.
PlaceNode node(QList<PlaceChild> children, int other, const QString &name = QStringLiteral("Germany"))
{
    PlaceNode n;
    n.name = name;
    n.stationcount = 40;
    n.children = std::move(children);
    n.other = other;
    return n;
}

RadioStation named(const QString &id)
{
    RadioStation s;
    s.stationuuid = id;
    s.name = id;
    return s;
}

} // namespace

// Makes the optional known to Qt's meta-type system, through which a data column stores its values
// and QFETCH reads them back. It stands outside the anonymous namespace and spells the type out in
// full because the macro belongs at global scope.
Q_DECLARE_METATYPE(std::optional<wavelorn::placeRules::PlaceTarget>)

// The rules behind the browse, place and station screens, without any screen.
class TestCatalogueViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty optional in the expected column means that the station opens no place at all.
    // Trails are listed from the nearest level outwards, so the region comes before the country.
    void openFor_data()
    {
        using placeRules::PlaceTarget;
        QTest::addColumn<RadioStation>("station");
        QTest::addColumn<std::optional<PlaceTarget>>("expected");
        // The country code decides first: with three letters nothing opens, even though the
        // subdivision and the city are both usable.
        QTest::newRow("three-letter country code") << located(QStringLiteral("DEU"), QStringLiteral("DE-BE"), QStringLiteral("Berlin"))
                                                   << std::optional<PlaceTarget>();
        // Two blanks have the length of a valid code, so this row holds only if the code is
        // trimmed before it is judged.
        QTest::newRow("empty country code") << located(QStringLiteral("  "), {}, {}) << std::optional<PlaceTarget>();
        // Shows the clean-up of each part: " de " becomes DE, "de-by" becomes DE-BY, and " Munich
        // " becomes the key "munich" while the title keeps its capital as "Munich".
        QTest::newRow("region and city")
            << located(QStringLiteral(" de "), QStringLiteral("de-by"), QStringLiteral(" Munich "), QStringLiteral("Bavaria"))
            << std::optional(PlaceTarget{PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BY"), QStringLiteral("munich")),
                                         QStringLiteral("Munich"),
                                         {QStringLiteral("Bavaria"), QStringLiteral("Germany")}});
        // Without a region name the trail skips that level and does not fall back to the code
        // DE-BY. The place itself still contains the region.
        QTest::newRow("region and city, region name unknown")
            << located(QStringLiteral("DE"), QStringLiteral("DE-BY"), QStringLiteral("Munich"))
            << std::optional(PlaceTarget{PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BY"), QStringLiteral("munich")),
                                         QStringLiteral("Munich"),
                                         {QStringLiteral("Germany")}});
        // With no city the region is the place that opens, so its name moves from the trail into
        // the title and only the country is left in the trail.
        QTest::newRow("region only, named")
            << located(QStringLiteral("DE"), QStringLiteral("DE-BE"), {}, QStringLiteral("Berlin"))
            << std::optional(PlaceTarget{PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BE")), QStringLiteral("Berlin"),
                                         {QStringLiteral("Germany")}});
        // Here the code does serve as a title, because the region is the place itself and has no
        // name. It also shows that three characters after the dash are accepted.
        QTest::newRow("region only, by code")
            << located(QStringLiteral("FR"), QStringLiteral("FR-75C"), {}, {}, QStringLiteral("France"))
            << std::optional(PlaceTarget{PlaceRef(QStringLiteral("FR"), QStringLiteral("FR-75C")), QStringLiteral("FR-75C"),
                                         {QStringLiteral("France")}});
        // "Bavaria" is a name and not a code of the form DE-BY, so the region part is dropped. The
        // city goes with it, and the country opens with an empty trail.
        QTest::newRow("invalid subdivision with a city opens the country")
            << located(QStringLiteral("DE"), QStringLiteral("Bavaria"), QStringLiteral("Munich"), QStringLiteral("Bavaria"))
            << std::optional(PlaceTarget{PlaceRef(QStringLiteral("DE")), QStringLiteral("Germany"), {}});
        // Four characters after the dash are one too many, compared with the three of FR-75C
        // above, so this too falls back to the country.
        QTest::newRow("subdivision code too long")
            << located(QStringLiteral("DE"), QStringLiteral("DE-ABCD"), {})
            << std::optional(PlaceTarget{PlaceRef(QStringLiteral("DE")), QStringLiteral("Germany"), {}});
    }
    void openFor()
    {
        QFETCH(RadioStation, station);
        QFETCH(std::optional<placeRules::PlaceTarget>, expected);
        const auto target = placeRules::openFor(station);
        // Presence is compared before any content. A failed QCOMPARE leaves the function, so from
        // here on both optionals are known to be either set or empty.
        QCOMPARE(target.has_value(), expected.has_value());
        // Rows without a target end here, since reading through an empty optional below would be
        // undefined behaviour.
        if (!expected)
            return;
        QCOMPARE(target->place, expected->place);
        QCOMPARE(target->title, expected->title);
        QCOMPARE(target->trail, expected->trail);
        // What QML gets: the same, as PlaceScreen's properties.
        const QVariantMap properties = PlacesBridge::openFor(station);
        QCOMPARE(properties.value(QStringLiteral("place")).value<PlaceRef>(), expected->place);
        QCOMPARE(properties.value(QStringLiteral("trail")).toStringList(), expected->trail);
    }

    // A tree needs at least one child plus something beside it, either a second child or stations
    // counted in other. Five others without a child stay flat, and so does a single child with
    // nothing else, but one child and one other make a tree.
    void treeOrFlat_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("other");
        QTest::addColumn<bool>("tree");
        QTest::newRow("no children") << 0 << 5 << false;
        QTest::newRow("one child, nothing else") << 1 << 0 << false;
        QTest::newRow("one child and others") << 1 << 1 << true;
        QTest::newRow("two children") << 2 << 0 << true;
    }
    void treeOrFlat()
    {
        QFETCH(int, children);
        QFETCH(int, other);
        QFETCH(bool, tree);
        QList<PlaceChild> list;
        for (int i = 0; i < children; ++i)
            list << city(QString::number(i), QStringLiteral("City %1").arg(i));
        // The same input goes through the bare rule here and through the model below, so the two
        // cannot drift apart unnoticed.
        QCOMPARE(placeRules::showsTree(node(list, other)), tree);

        PlaceLevelModel level;
        level.setPlace(PlaceRef(QStringLiteral("DE")));
        level.setNode(node(list, other));
        QCOMPARE(level.body(), tree ? PlaceLevelModel::Body::Tree : PlaceLevelModel::Body::Flat);
    }

    void namesAndLabels()
    {
        // The three calls walk down the fallback order: the node's own name, then the title passed
        // in, then the code. Each one blanks the candidate that won before.
        QCOMPARE(placeRules::nodeName(node({}, 0), QStringLiteral("T"), QStringLiteral("DE")), QStringLiteral("Germany"));
        QCOMPARE(placeRules::nodeName(node({}, 0, {}), QStringLiteral("T"), QStringLiteral("DE")), QStringLiteral("T"));
        QCOMPARE(placeRules::nodeName(node({}, 0, {}), {}, QStringLiteral("DE")), QStringLiteral("DE"));
        // The common types State and Province give no subtitle. A less usual type such as
        // "Metropolitan collectivity" is passed through unchanged.
        QCOMPARE(placeRules::childSubtitle(region(QStringLiteral("DE-BY"), QStringLiteral("Bavaria"))), QString());
        QCOMPARE(placeRules::childSubtitle(region(QStringLiteral("CA-ON"), QStringLiteral("Ontario"), QStringLiteral("Province"))),
                 QString());
        QCOMPARE(placeRules::childSubtitle(region(QStringLiteral("FR-75C"), QStringLiteral("Paris"),
                                                  QStringLiteral("Metropolitan collectivity"))),
                 QStringLiteral("Metropolitan collectivity"));
        // The trail is joined in the order given, nearest level first, with U+203A and a space on
        // either side.
        QCOMPARE(placeRules::joinTrail({QStringLiteral("Bavaria"), QStringLiteral("Germany")}),
                 QStringLiteral("Bavaria \u203A Germany"));
        // With no title to use, the city key itself is shown. The "-" in the region part does not
        // appear in the text.
        QCOMPARE(placeRules::leafTitle(PlaceRef(QStringLiteral("DE"), QStringLiteral("-"), QStringLiteral("hamburg")), {}),
                 QStringLiteral("hamburg"));
    }

    void childPlacesAndOtherSections()
    {
        const PlaceRef country(QStringLiteral("DE"));
        const PlaceRef bavaria(QStringLiteral("DE"), QStringLiteral("DE-BY"));
        // A child place is the parent with one more part filled in: the region's code under a
        // country, the city's key under a region.
        QCOMPARE(placeRules::childPlace(country, region(QStringLiteral("DE-BY"), QStringLiteral("Bavaria"))), bavaria);
        QCOMPARE(placeRules::childPlace(bavaria, city(QStringLiteral("munich"), QStringLiteral("Munich"))),
                 PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BY"), QStringLiteral("munich")));
        // The "-" marks the remainder of a level and goes into the first free part: the region
        // part below a country, the city part below a region. The heading follows the same split,
        // "Other places" for a country and "Other" for a region.
        QCOMPARE(placeRules::otherPlace(country), PlaceRef(QStringLiteral("DE"), QStringLiteral("-")));
        QCOMPARE(placeRules::otherPlace(bavaria), PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BY"), QStringLiteral("-")));
        QCOMPARE(placeRules::otherHeading(country), QStringLiteral("Other places"));
        QCOMPARE(placeRules::otherHeading(bavaria), QStringLiteral("Other"));
        // The section needs a count above zero and an empty filter. With the filter "ba" it is
        // hidden even though five stations are counted.
        QVERIFY(placeRules::showsOther(node({}, 1), QString()));
        QVERIFY(!placeRules::showsOther(node({}, 0), QString()));
        QVERIFY(!placeRules::showsOther(node({}, 5), QStringLiteral("ba")));
    }

    void oneExpandedChildPerLevel()
    {
        // The three cases of the rule: nothing open and "a" pressed opens "a", "b" pressed while
        // "a" is open replaces it, and "a" pressed again closes it.
        QCOMPARE(placeRules::toggled(std::nullopt, QStringLiteral("a")), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(placeRules::toggled(QStringLiteral("a"), QStringLiteral("b")), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(placeRules::toggled(QStringLiteral("a"), QStringLiteral("a")), std::optional<QString>());

        PlaceLevelModel level;
        level.setPlace(PlaceRef(QStringLiteral("DE")));
        level.setNode(node({region(QStringLiteral("DE-BY"), QStringLiteral("Bavaria")),
                            region(QStringLiteral("DE-BE"), QStringLiteral("Berlin")), city(QStringLiteral("x"), QStringLiteral("X"))},
                           0));
        // The list model is fetched once and kept, so the checks below also require that toggling
        // updates this same object.
        auto *rows = level.children();
        // Reads the role afresh on every call, so each check sees the state after the latest
        // toggle.
        const auto expanded = [&](int row) { return rows->index(row).data(PlaceChildListModel::ExpandedRole).toBool(); };
        level.toggle(QStringLiteral("DE-BY"));
        QVERIFY(expanded(0) && !expanded(1));
        // Opening Berlin has to close Bavaria as well, so both rows are checked after each toggle
        // and not just the one that was pressed.
        level.toggle(QStringLiteral("DE-BE"));
        QVERIFY(!expanded(0) && expanded(1));
        level.toggle(QStringLiteral("DE-BE"));
        QVERIFY(!expanded(0) && !expanded(1));
        // A child without code or city is keyed by its name.
        QCOMPARE(rows->index(2).data(PlaceChildListModel::KeyRole).toString(), QStringLiteral("x"));
    }

    void filterOverChildren()
    {
        QList<PlaceChild> many;
        // Makes 39 towns, and Berlin is added after the loop as the 40th child. No town name
        // contains "ber", so the filter used later can match only that last one.
        for (int i = 0; i < 39; ++i)
            many << city(QString::number(i), QStringLiteral("Town %1").arg(i));
        many << city(QStringLiteral("ber"), QStringLiteral("Berlin"));
        PlaceLevelModel level;
        level.setPlace(PlaceRef(QStringLiteral("DE")));
        // Pins the limit from both sides: 39 children show no filter field, and the full 40 do.
        level.setNode(node(many.mid(0, 39), 3));
        QVERIFY(!level.showsFilter());
        level.setNode(node(many, 3));
        QVERIFY(level.showsFilter());
        QVERIFY(level.showsOther());
        // The blanks and capitals are deliberate input: "  BER " finds Berlin only if the text is
        // trimmed and compared without regard to case. While it is set, the section for other
        // stations disappears although its count is 3.
        level.setFilterText(QStringLiteral("  BER "));
        QCOMPARE(level.children()->count(), 1);
        QCOMPARE(level.children()->index(0).data(PlaceChildListModel::NameRole).toString(), QStringLiteral("Berlin"));
        QVERIFY(!level.showsOther());
        // Clearing the text brings back all 40 children, so filtering must hide rows and not
        // remove them from the node.
        level.setFilterText(QString());
        QCOMPARE(level.children()->count(), 40);
        QVERIFY(level.showsOther());
    }

    void collectionsOpenedFromALevel()
    {
        PlaceLevelModel country;
        country.setPlace(PlaceRef(QStringLiteral("DE")));
        country.setNode(node({region(QStringLiteral("DE-BY"), QStringLiteral("Bavaria")),
                              region(QStringLiteral("DE-BE"), QStringLiteral("Berlin"))},
                             0));
        // This level has neither title nor trail, so title and subtitle both come from the node's
        // name. The omit list holds names that the station rows need not repeat.
        QVariantMap all = country.allStations();
        QCOMPARE(all.value(QStringLiteral("title")).toString(), QStringLiteral("Germany"));
        QCOMPARE(all.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Germany"));
        QCOMPARE(all.value(QStringLiteral("omit")).toStringList(), QStringList{QStringLiteral("Germany")});
        QCOMPARE(all.value(QStringLiteral("listPlace")).value<PlaceRef>(), PlaceRef(QStringLiteral("DE")));

        // A nested level takes its subtitle from the trail, "Germany", and adds its own name
        // "Bavaria" to the names left out.
        PlaceLevelModel nested;
        nested.setNested(true);
        nested.setPlace(PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BY")));
        nested.setTrail({QStringLiteral("Germany")});
        nested.setNode(node({city(QStringLiteral("munich"), QStringLiteral("Munich")), city(QStringLiteral("a"), QStringLiteral("A"))},
                            0, QStringLiteral("Bavaria")));
        all = nested.allStations();
        QCOMPARE(all.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Germany"));
        // The comparison depends on order: a level's own collection lists the trail first and then
        // itself, whereas a child's omit list below runs from the child outwards.
        QCOMPARE(all.value(QStringLiteral("omit")).toStringList(), (QStringList{QStringLiteral("Germany"), QStringLiteral("Bavaria")}));
        // A city's stations leave out the city and everything above it.
        QCOMPARE(nested.children()->index(0).data(PlaceChildListModel::OmitRole).toStringList(),
                 (QStringList{QStringLiteral("Munich"), QStringLiteral("Bavaria"), QStringLiteral("Germany")}));

        // No node is ever set here, as the place already names a city. The body is flat from the
        // start, and the texts can come only from the title and trail set by hand.
        PlaceLevelModel cityLevel;
        cityLevel.setPlace(PlaceRef(QStringLiteral("DE"), QStringLiteral("DE-BY"), QStringLiteral("munich")));
        cityLevel.setTitle(QStringLiteral("Munich"));
        cityLevel.setTrail({QStringLiteral("Bavaria"), QStringLiteral("Germany")});
        QCOMPARE(cityLevel.body(), PlaceLevelModel::Body::Flat);
        const QVariantMap flat = cityLevel.flat();
        QCOMPARE(flat.value(QStringLiteral("title")).toString(), QStringLiteral("Munich"));
        QCOMPARE(flat.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Bavaria \u203A Germany"));
        // Only the trail is left out for the flat list. The city's own name is not in it, unlike
        // the omit list a region gives for its city child.
        QCOMPARE(flat.value(QStringLiteral("omit")).toStringList(), (QStringList{QStringLiteral("Bavaria"), QStringLiteral("Germany")}));
    }

    void stationTexts()
    {
        // City and region carry the same name on purpose: the subtitle has to show "Berlin" once.
        RadioStation s = located(QStringLiteral("DE"), {}, QStringLiteral("Berlin"), QStringLiteral("Berlin"));
        // The omit entry is in lower case while the station says "Germany", so the match must
        // ignore case. With the last argument false and nothing omitted, the row shows just the
        // country.
        QCOMPARE(StationText::rowSubtitle(s, {QStringLiteral("germany")}, true), QStringLiteral("Berlin"));
        QCOMPARE(StationText::rowSubtitle(s, {}, false), QStringLiteral("Germany"));
        QCOMPARE(StationText::technicalLine(s), QString());
        s.bitrate = 128;
        QCOMPARE(StationText::technicalLine(s), QStringLiteral("128 kbps"));
        s.codec = QStringLiteral("MP3");
        QCOMPARE(StationText::technicalLine(s), QStringLiteral("128 kbps \u00B7 MP3"));
        // A bitrate of 0 counts as unknown. The separator has to vanish along with the number,
        // leaving "MP3" and not a line that starts with a dot.
        s.bitrate = 0;
        QCOMPARE(StationText::technicalLine(s), QStringLiteral("MP3"));
        QCOMPARE(StationText::tagTooltip(QStringLiteral("jazz")), QStringLiteral("Stations tagged \"jazz\""));
    }

    // The control being asked about belongs to station "a" in each row, and current says which
    // station the player holds, with an empty text for none. The status travels as an int and is
    // cast back in playControl().
    void playControl_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("status");
        QTest::addColumn<PlayerBridge::PlayControl>("expected");
        using enum PlayerBridge::PlayControl;
        QTest::newRow("nothing loaded") << QString() << int(PlayerState::PlayStatus::Stopped) << Play;
        QTest::newRow("this one loading") << QStringLiteral("a") << int(PlayerState::PlayStatus::Loading) << Loading;
        QTest::newRow("this one playing") << QStringLiteral("a") << int(PlayerState::PlayStatus::Playing) << Stop;
        // Paused gives Play and not Stop, so the control follows whether sound is running and not
        // merely whether the station is loaded.
        QTest::newRow("this one paused") << QStringLiteral("a") << int(PlayerState::PlayStatus::Paused) << Play;
        // The player is busy, but with "b", so the control of "a" still offers Play. The status
        // counts only when the ids match.
        QTest::newRow("another one playing") << QStringLiteral("b") << int(PlayerState::PlayStatus::Playing) << Play;
    }
    void playControl()
    {
        QFETCH(QString, current);
        QFETCH(int, status);
        QFETCH(PlayerBridge::PlayControl, expected);
        PlayerState state;
        // For an empty id the station keeps its default, which stands for a player with nothing
        // loaded.
        if (!current.isEmpty())
            state.station = named(current);
        state.status = PlayerState::PlayStatus(status);
        QCOMPARE(PlayerBridge::playControl(state, QStringLiteral("a")), expected);
    }

    // Each row describes one list state and the footer expected from both styles, which differ for
    // the same input.
    void pagedListEnds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<bool>("loadingMore");
        QTest::addColumn<StationText::PagedFooter>("footer");
        QTest::addColumn<StationText::InlineFooter>("inlineFooter");
        using Paged = StationText::PagedFooter;
        using Inline = StationText::InlineFooter;
        // With pages left and no load running, the paged list already shows Progress, while the
        // inline list waits for the user and offers More.
        QTest::newRow("more pages") << 100 << false << false << false << Paged::Progress << Inline::More;
        QTest::newRow("loading more") << 100 << false << false << true << Paged::Progress << Inline::Progress;
        QTest::newRow("complete") << 30 << false << true << false << Paged::End << Inline::None;
        // The two error rows differ for the paged list: with 100 rows present it offers Retry, but
        // with none it shows End, as pagedEmptyText() carries the error for an empty list. The
        // inline list shows Error both times, even with atEnd set.
        QTest::newRow("further page failed") << 100 << true << false << false << Paged::Retry << Inline::Error;
        QTest::newRow("first page failed") << 0 << true << true << false << Paged::End << Inline::Error;
    }
    void pagedListEnds()
    {
        QFETCH(int, count);
        QFETCH(bool, hasError);
        QFETCH(bool, atEnd);
        QFETCH(bool, loadingMore);
        QFETCH(StationText::PagedFooter, footer);
        QFETCH(StationText::InlineFooter, inlineFooter);
        QCOMPARE(StationText::pagedFooter(count, hasError, atEnd, loadingMore), footer);
        // Mind the argument order: loadingMore comes before atEnd here, but after it in
        // pagedFooter(). Both are bool, so the compiler would accept a swap.
        QCOMPARE(StationText::inlineFooter(false, hasError, loadingMore, atEnd), inlineFooter);
    }

    void pagedListTexts()
    {
        const QString empty = QStringLiteral("No stations found");
        // A text appears only for a list with no rows and with the second argument false. An error
        // then wins over the usual empty text, and with three rows present even an error gives
        // nothing.
        QCOMPARE(StationText::pagedEmptyText(0, true, {}, empty), QString());
        QCOMPARE(StationText::pagedEmptyText(0, false, {}, empty), empty);
        QCOMPARE(StationText::pagedEmptyText(0, false, QStringLiteral("HTTP 500"), empty), QStringLiteral("Error: HTTP 500"));
        QCOMPARE(StationText::pagedEmptyText(3, false, QStringLiteral("HTTP 500"), empty), QString());
        // Taking the arguments as offset, visible height and full height, 300, 700 and 400 remain
        // below the visible part. The first and last count as near the end, and 700 does not.
        QVERIFY(StationText::nearEnd(0, 700, 1000));
        QVERIFY(!StationText::nearEnd(0, 300, 1000));
        QVERIFY(StationText::nearEnd(300, 300, 1000));
    }

    void browseTabs()
    {
        const BrowseSection top{QStringLiteral("topVoted"), std::nullopt, std::nullopt};
        const BrowseSection jazz{QStringLiteral("tag"), std::nullopt, QStringLiteral("jazz")};
        const BrowseSection countries{QStringLiteral("countries"), QStringLiteral("Länder"), std::nullopt};
        // The key joins the sections with "|" and adds a tag's value after a colon, so two tag
        // sections with different tags get different keys.
        QCOMPARE(BrowseTabsModel::keyOf({top, jazz}), QStringLiteral("topVoted|tag:jazz"));
        // Three tabs still fit without scrolling, and the fourth is where it begins.
        QVERIFY(!BrowseTabsModel::scrolls(3));
        QVERIFY(BrowseTabsModel::scrolls(4));

        BrowseTabsModel tabs;
        tabs.setSections({top, jazz, countries});
        tabs.setCurrentIndex(2);
        // A section's own label wins, as "Länder" does. Without one, a tag section shows its tag
        // and topVoted gets the built-in text "Top Voted".
        QCOMPARE(tabs.labels(), (QStringList{QStringLiteral("Top Voted"), QStringLiteral("jazz"), QStringLiteral("Länder")}));
        // A new label for the same sections keeps the tab; another set starts again at the first.
        const BrowseSection renamed{QStringLiteral("countries"), QStringLiteral("Countries"), std::nullopt};
        tabs.setSections({top, jazz, renamed});
        QCOMPARE(tabs.currentIndex(), 2);
        // Order is part of what makes a set the same: these are the same three sections, but with
        // two swapped the selection goes back from 2 to 0.
        tabs.setSections({top, renamed, jazz});
        QCOMPARE(tabs.currentIndex(), 0);
    }

    void countriesAndTags()
    {
        const QList<RadioCountry> countries{{QStringLiteral("Germany"), QStringLiteral("DE"), 10},
                                            {QStringLiteral("Nowhere"), QStringLiteral("NW"), 0},
                                            {QStringLiteral("Kosovo"), QString(), 4}};
        // Entries with a count of 0 are dropped, so "Nowhere" disappears and rows[1] below is
        // Kosovo. The size is checked first because the rows are then read by index.
        const auto rows = NamedCountSource::rowsOf(countries);
        QCOMPARE(rows.size(), 2);
        QVariantMap target = NamedCountSource::targetFor(QStringLiteral("countries"), rows[0]);
        QCOMPARE(target.value(QStringLiteral("page")).toString(), QStringLiteral("PlaceScreen"));
        QVariantMap props = target.value(QStringLiteral("properties")).toMap();
        QCOMPARE(props.value(QStringLiteral("place")).value<PlaceRef>(), PlaceRef(QStringLiteral("DE")));
        QCOMPARE(props.value(QStringLiteral("title")).toString(), QStringLiteral("Germany"));
        // Kosovo has no country code here, so no PlaceRef can be built from it. The row leads to a
        // plain station list instead, looked up by the country's name.
        target = NamedCountSource::targetFor(QStringLiteral("countries"), rows[1]);
        QCOMPARE(target.value(QStringLiteral("page")).toString(), QStringLiteral("StationCollectionScreen"));
        props = target.value(QStringLiteral("properties")).toMap();
        QCOMPARE(props.value(QStringLiteral("listKind")).toString(), QStringLiteral("byCountry"));
        QCOMPARE(props.value(QStringLiteral("listKey")).toString(), QStringLiteral("Kosovo"));

        // One tag has no name and another has no stations. Both are dropped, the first despite its
        // count of 9, which leaves "jazz" alone.
        const QList<RadioTag> tags{{QStringLiteral("jazz"), 5}, {QString(), 9}, {QStringLiteral("dead"), 0}};
        const auto tagRows = NamedCountSource::rowsOf(tags);
        QCOMPARE(tagRows.size(), 1);
        props = NamedCountSource::targetFor(QStringLiteral("tags"), tagRows[0]).value(QStringLiteral("properties")).toMap();
        QCOMPARE(props.value(QStringLiteral("listKind")).toString(), QStringLiteral("byTag"));
        QCOMPARE(props.value(QStringLiteral("title")).toString(), QStringLiteral("jazz"));
    }

    void pickerListsOwnStationsOnce()
    {
        // The user's own station "b" is taken out of the top list, and the others keep their
        // order, so "a" and "c" move together.
        const auto top = StationPickerModel::withoutOwn({named(QStringLiteral("a")), named(QStringLiteral("b")), named(QStringLiteral("c"))},
                                                        {named(QStringLiteral("b"))});
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0].stationuuid, QStringLiteral("a"));
        QCOMPARE(top[1].stationuuid, QStringLiteral("c"));
    }
};

// Supplies main() and runs the private slots as tests. The include after it is needed because a
// class with Q_OBJECT is defined in this .cpp file: the code moc generates must be compiled here,
// after the class definition.
QTEST_MAIN(TestCatalogueViews)
#include "tst_catalogue_views.moc"
