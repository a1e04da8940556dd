/*
 * Checks how catalogue records are read from JSON and written back, and how a PlaceRef is parsed
 * from a route, narrowed to a child and turned into query parameters. Most tests are tables: a
 * _data function lists the rows and its namesake runs once for each of them. Two decoding policies
 * stand side by side: texts and a station's bitrate raise FormatError on a wrong type, while the
 * counts of countries, tags and places fall back to 0. The test class keeps no state, so the tests
 * can run alone or in any order.
 */
#include "catalogue/catalogue_records.h"
#include "catalogue/place_ref.h"
#include "catalogue/radio_station.h"
#include "core/errors.h"

#include <QJsonDocument>
#include <QMetaProperty>
#include <QTest>

using namespace wavelorn;

// JSON fixtures write "/" in URLs as "\/": moc reads "//" inside a raw string as a comment.
namespace {

// A broken fixture, or one whose top level is not an object, ends the run. That keeps a typing
// mistake in a table from passing as the failure that a test expects from the record.
QJsonObject object(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad fixture: %s", json.constData());
    return document.object();
}

// A property of a gadget record by its QML name, so that tables can name the field they check.
template<typename Gadget>
QVariant gadgetProperty(const Gadget &gadget, const char *name)
{
    // Goes through the meta-object, so computed properties such as isOwn and playUrl are read the
    // same way as stored fields, and the names seen by QML are checked too.
    const QMetaObject &meta = Gadget::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    // Without this stop a misspelled name would yield an invalid QVariant and look like a decoding
    // error.
    if (index < 0)
        qFatal("no property %s", name);
    return meta.property(index).readOnGadget(&gadget);
}

// A null pointer gives an absent value, while "" gives one that is present but empty. PlaceRef
// treats the two as different places.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class TestCatalogueRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stationFieldsDecode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QVariant>("expected");
        const QByteArray onlyId = R"({"stationuuid":"s1"})";
        // Makes one row for each text field, so a failure names the field. A text missing from the
        // JSON must read as empty and not raise an error.
        for (const char *text : {"name", "url", "url_resolved", "favicon", "homepage", "country", "countrycode", "city",
                                 "region", "iso_3166_2", "tags", "codec", "description", "version"})
            QTest::addRow("absent %s is empty", text) << onlyId << QByteArray(text) << QVariant(QString());
        QTest::newRow("absent bitrate is 0") << onlyId << QByteArray("bitrate") << QVariant(0);
        QTest::newRow("absent version is not own") << onlyId << QByteArray("isOwn") << QVariant(false);
        QTest::newRow("null name") << QByteArray(R"({"name":null})") << QByteArray("name") << QVariant(QString());
        QTest::newRow("null bitrate") << QByteArray(R"({"bitrate":null})") << QByteArray("bitrate") << QVariant(0);
        // An explicit null counts as absent. Ownership rests on the version being present, not on
        // its content, so the empty version a few rows below still marks the station as own.
        QTest::newRow("null version is not own") << QByteArray(R"({"version":null})") << QByteArray("isOwn") << QVariant(false);
        QTest::newRow("bitrate 128") << QByteArray(R"({"bitrate":128})") << QByteArray("bitrate") << QVariant(128);
        // JSON has a single number type, so 128.0 is the integer 128. A real fraction such as
        // 128.5 is refused in wrongTypeFailsTheStation.
        QTest::newRow("bitrate 128.0") << QByteArray(R"({"bitrate":128.0})") << QByteArray("bitrate") << QVariant(128);
        // Decoding does not trim; that is left to tagList() and the place label, so the stored
        // text can be written back unchanged.
        QTest::newRow("text kept as sent")
            << QByteArray(R"({"name":"  Radio Zoë  "})") << QByteArray("name") << QVariant(QStringLiteral("  Radio Zoë  "));
        QTest::newRow("version marks own") << QByteArray(R"({"version":"3"})") << QByteArray("isOwn") << QVariant(true);
        QTest::newRow("empty version still own") << QByteArray(R"({"version":""})") << QByteArray("isOwn") << QVariant(true);
        // Keys that the record does not know are skipped whatever their type, so new keys in the
        // data do not break decoding.
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"stationuuid":"x","votes":"many","state":5})") << QByteArray("stationuuid") << QVariant(QStringLiteral("x"));
        // playUrl takes url_resolved when it has text and url otherwise; an empty url_resolved
        // counts the same as a missing one.
        QTest::newRow("playUrl prefers url_resolved")
            << QByteArray(R"({"url":"http:\/\/a/listen.pls","url_resolved":"http:\/\/edge/a.mp3"})") << QByteArray("playUrl")
            << QVariant(QStringLiteral("http://edge/a.mp3"));
        QTest::newRow("playUrl falls back on empty url_resolved")
            << QByteArray(R"({"url":"http:\/\/a/a.mp3","url_resolved":""})") << QByteArray("playUrl") << QVariant(QStringLiteral("http://a/a.mp3"));
        QTest::newRow("playUrl falls back on absent url_resolved")
            << QByteArray(R"({"url":"http:\/\/a/a.mp3"})") << QByteArray("playUrl") << QVariant(QStringLiteral("http://a/a.mp3"));
    }
    void stationFieldsDecode()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, field);
        QFETCH(QVariant, expected);
        const RadioStation station = RadioStation::fromJson(object(json));
        QCOMPARE(gadgetProperty(station, field.constData()), expected);
    }

    void wrongTypeFailsTheStation_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The id is valid here, yet one wrong field is enough to fail the whole station.
        QTest::newRow("number for name") << QByteArray(R"({"stationuuid":"a","name":5})");
        // Stricter than the station counts of the other records, which accept a number written as
        // text.
        QTest::newRow("text for bitrate") << QByteArray(R"({"bitrate":"128"})");
        QTest::newRow("fraction for bitrate") << QByteArray(R"({"bitrate":128.5})");
        // A whole number, but far above 2147483647, the largest int, so it must be refused and not
        // wrapped or cut.
        QTest::newRow("huge bitrate") << QByteArray(R"({"bitrate":1e12})");
        QTest::newRow("boolean for url") << QByteArray(R"({"url":true})");
        QTest::newRow("list for tags") << QByteArray(R"({"tags":["jazz"]})");
        QTest::newRow("object for city") << QByteArray(R"({"city":{"name":"Berlin"}})");
        QTest::newRow("number for version") << QByteArray(R"({"version":3})");
        QTest::newRow("number for stationuuid") << QByteArray(R"({"stationuuid":42})");
    }
    void wrongTypeFailsTheStation()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, RadioStation::fromJson(object(json)));
    }

    void toJsonWritesOptionalKeysOnlyWhenSet()
    {
        const RadioStation bare = RadioStation::fromJson(object(R"({"stationuuid":"s1"})"));
        // In alphabetical order because QJsonObject::keys() returns its keys sorted; a new key has
        // to be inserted at its sorted place.
        const QStringList always{QStringLiteral("bitrate"), QStringLiteral("codec"), QStringLiteral("country"),
                                 QStringLiteral("countrycode"), QStringLiteral("description"), QStringLiteral("favicon"),
                                 QStringLiteral("homepage"), QStringLiteral("name"), QStringLiteral("stationuuid"),
                                 QStringLiteral("tags"), QStringLiteral("url"), QStringLiteral("url_resolved")};
        QCOMPARE(bare.toJson().keys(), always);
        // A bitrate that was never set is still written, as the number 0.
        QVERIFY(bare.toJson().value(QLatin1String("bitrate")).isDouble());

        // The version is empty but present, so it must be written; if it were dropped, the station
        // would no longer be own after the round trip.
        const RadioStation full = RadioStation::fromJson(object(
            R"({"stationuuid":"s2","name":"N","city":"Berlin","region":"Berlin","iso_3166_2":"DE-BE","version":"","bitrate":64})"));
        const QJsonObject json = full.toJson();
        // The 12 fixed keys and the four optional ones, city, region, iso_3166_2 and version, make
        // 16.
        QCOMPARE(json.size(), always.size() + 4);
        QCOMPARE(json.value(QLatin1String("iso_3166_2")).toString(), QStringLiteral("DE-BE"));
        QVERIFY(json.value(QLatin1String("version")).isString());
        // Other records keep stations through these two operations only: nothing may be lost.
        QVERIFY(RadioStation::fromJson(json).identical(full));
        // identical() is used because == would pass on the id alone and hide a lost field.
        QVERIFY(RadioStation::fromJson(bare.toJson()).identical(bare));
    }

    void sameStationMeansSameId()
    {
        const RadioStation a = RadioStation::fromJson(object(R"({"stationuuid":"s1","name":"One"})"));
        const RadioStation renamed = a.copyWith({.name = QStringLiteral("Two")});
        const RadioStation other = RadioStation::fromJson(object(R"({"stationuuid":"s2","name":"One"})"));
        // == looks only at stationuuid, so a renamed copy is still the same station, while an
        // equal name under another id is not. Code that has to notice an edit needs identical().
        QVERIFY(a == renamed);
        QVERIFY(!a.identical(renamed));
        QVERIFY(!(a == other));
    }

    void copyWithKeepsIdentityAndPlace()
    {
        const RadioStation s = RadioStation::fromJson(object(
            R"({"stationuuid":"s1","name":"Old","city":"Köln","region":"NRW","iso_3166_2":"DE-NW","version":"7","bitrate":96,"tags":"a"})"));
        // Only the fields named here change. The bitrate of 0 is a given value and must replace
        // 96, so "not given" cannot be signalled by 0.
        const RadioStation c = s.copyWith({.name = QStringLiteral("New"), .bitrate = 0, .description = QStringLiteral("d")});
        QCOMPARE(c.name, QStringLiteral("New"));
        QCOMPARE(c.bitrate, 0);
        QCOMPARE(c.description, QStringLiteral("d"));
        QCOMPARE(c.tags, QStringLiteral("a"));
        // The id, the place and the version are carried over, so an edited copy still equals its
        // source and stays own.
        QCOMPARE(c.stationuuid, s.stationuuid);
        QCOMPARE(c.city, s.city);
        QCOMPARE(c.region, s.region);
        QCOMPARE(c.iso_3166_2, s.iso_3166_2);
        QCOMPARE(c.version, s.version);
    }

    void tagListSplitsAndTrims_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("expected");
        // Splitting at the commas gives an empty text, "jazz", a blank and "  blues "; trimming
        // and dropping the empty ones leaves jazz and blues.
        QTest::newRow("leading comma, blank, padded") << QStringLiteral(",jazz, ,  blues ") << QStringList{QStringLiteral("jazz"), QStringLiteral("blues")};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("only commas") << QStringLiteral(",,,") << QStringList{};
        // Tags are neither sorted, merged nor changed in case, so both rock entries remain.
        QTest::newRow("order and repeats kept")
            << QStringLiteral("rock,Pop,rock") << QStringList{QStringLiteral("rock"), QStringLiteral("Pop"), QStringLiteral("rock")};
    }
    void tagListSplitsAndTrims()
    {
        QFETCH(QString, tags);
        QFETCH(QStringList, expected);
        RadioStation s;
        s.tags = tags;
        QCOMPARE(s.tagList(), expected);
    }

    void placeLabelSkipsEmptyOmittedAndRepeated_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("omit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all three") << "Munich" << "Bavaria" << "Germany" << QStringList{} << "Munich, Bavaria, Germany";
        // The region repeats the city and is dropped, and "germany" removes Germany despite its
        // case, which leaves a single Berlin.
        QTest::newRow("city equals region, country omitted")
            << "Berlin" << "Berlin" << "Germany" << QStringList{QStringLiteral("germany")} << "Berlin";
        // Of two spellings the first one is kept, here the lower-case city.
        QTest::newRow("repeat ignores case") << "berlin" << "BERLIN" << "Germany" << QStringList{} << "berlin, Germany";
        // The omitted names are trimmed before comparing, so "  FRANCE " still matches France, and
        // any part can be left out, not only the country.
        QTest::newRow("omit is trimmed and case-blind")
            << "Lyon" << "Auvergne" << "France" << QStringList{QStringLiteral("  FRANCE "), QStringLiteral("auvergne")} << "Lyon";
        // A blank city must not leave a leading comma, and the padding around the other parts goes
        // too.
        QTest::newRow("parts trimmed, empty skipped") << "  " << " Tyrol " << "Austria " << QStringList{} << "Tyrol, Austria";
        QTest::newRow("nothing left") << "" << "" << "Spain" << QStringList{QStringLiteral("Spain")} << "";
        // "new" is only the start of Newark, and a match by prefix would wrongly remove the city.
        QTest::newRow("omit matches whole names only") << "Newark" << "" << "USA" << QStringList{QStringLiteral("new")} << "Newark, USA";
    }
    void placeLabelSkipsEmptyOmittedAndRepeated()
    {
        QFETCH(QString, city);
        QFETCH(QString, region);
        QFETCH(QString, country);
        QFETCH(QStringList, omit);
        QFETCH(QString, expected);
        RadioStation s;
        s.city = city;
        s.region = region;
        s.country = country;
        QCOMPARE(s.placeLabelOmitting(omit), expected);
        // placeLabel() has to agree with an empty omit list, so those rows check both methods.
        if (omit.isEmpty())
            QCOMPARE(s.placeLabel(), expected);
    }

    void countsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("12") << 12;
        QTest::newRow("text") << QByteArray(R"("12")") << 12;
        // Whole numbers count in any JSON spelling, and as text with blanks around them.
        QTest::newRow("whole real") << QByteArray("12.0") << 12;
        QTest::newRow("padded text") << QByteArray(R"(" 12 ")") << 12;
        QTest::newRow("negative text") << QByteArray(R"("-3")") << -3;
        // Fractions give 0; they are neither rounded nor cut to 12.
        QTest::newRow("fraction") << QByteArray("12.5") << 0;
        QTest::newRow("fraction text") << QByteArray(R"("12.5")") << 0;
        // The whole text must be a number: leading digits are not picked out, and "1e3" below is
        // not read as 1000.
        QTest::newRow("trailing letters") << QByteArray(R"("12abc")") << 0;
        QTest::newRow("non-numeric text") << QByteArray(R"("many")") << 0;
        QTest::newRow("exponent text") << QByteArray(R"("1e3")") << 0;
        // 99999999999 does not fit an int, and the result is 0 and not a clamped or wrapped value.
        QTest::newRow("too large") << QByteArray("99999999999") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        // Wrong types give 0 as well, so a bad count costs only the number and not the record.
        QTest::newRow("boolean") << QByteArray("true") << 0;
        QTest::newRow("list") << QByteArray("[12]") << 0;
        QTest::newRow("object") << QByteArray(R"({"n":12})") << 0;
    }
    void countsReadLeniently()
    {
        QFETCH(QByteArray, count);
        QFETCH(int, expected);
        // The count is inserted as raw JSON, so a row brings its own quotes: "12" with quotes is a
        // text and without them a number. The same value goes under "other", which PlaceNode reads
        // by the same rule.
        const QJsonObject json = object(R"({"name":"x","stationcount":)" + count + R"(,"other":)" + count + "}");
        QCOMPARE(RadioCountry::fromJson(json).stationcount, expected);
        QCOMPARE(RadioTag::fromJson(json).stationcount, expected);
        const PlaceNode node = PlaceNode::fromJson(json);
        QCOMPARE(node.stationcount, expected);
        QCOMPARE(node.other, expected);
        QCOMPARE(PlaceChild::fromJson(json).stationcount, expected);
    }

    void countryAndTagRecords()
    {
        const RadioCountry country = RadioCountry::fromJson(object(R"({"name":"Deutschland","countrycode":"de"})"));
        // The code is upper-cased from "de" to "DE", and the missing count becomes 0.
        QCOMPARE(country, (RadioCountry{QStringLiteral("Deutschland"), QStringLiteral("DE"), 0}));
        QCOMPARE(RadioCountry::fromJson(object("{}")), RadioCountry{});
        // A null name is accepted as empty, whereas the number, list and boolean below raise
        // FormatError: leniency covers counts but not texts.
        QCOMPARE(RadioTag::fromJson(object(R"({"name":null,"stationcount":"7"})")), (RadioTag{QString(), 7}));
        QVERIFY_THROWS_EXCEPTION(FormatError, RadioCountry::fromJson(object(R"({"name":1})")));
        QVERIFY_THROWS_EXCEPTION(FormatError, RadioCountry::fromJson(object(R"({"countrycode":["DE"]})")));
        QVERIFY_THROWS_EXCEPTION(FormatError, RadioTag::fromJson(object(R"({"name":false})")));
    }

    void placeNodeDecodes()
    {
        // The three children cover the three ways to be identified: by a code, by a city, and by a
        // name alone.
        const PlaceNode node = PlaceNode::fromJson(object(R"({
            "name":"Germany","countrycode":"DE","code":null,"stationcount":"120","other":5,
            "children":[
                {"code":"DE-BE","name":"Berlin","type":"State","stationcount":40},
                {"city":"hamburg","name":"Hamburg","stationcount":"12"},
                {"name":"Nameless"}
            ]})"));
        QCOMPARE(node.name, QStringLiteral("Germany"));
        QCOMPARE(node.stationcount, 120);
        QCOMPARE(node.other, 5);
        QCOMPARE(node.children.size(), 3);
        const PlaceChild &region = node.children[0];
        // The code makes this child a region; the next one has only a city and is not.
        QVERIFY(region.isRegion());
        QCOMPARE(region.code, opt("DE-BE"));
        QCOMPARE(region.type, opt("State"));
        // key() prefers the code, then the city, then the name, so even a child with neither code
        // nor city has a key.
        QCOMPARE(region.key(), QStringLiteral("DE-BE"));
        const PlaceChild &city = node.children[1];
        QVERIFY(!city.isRegion());
        QCOMPARE(city.city, opt("hamburg"));
        QCOMPARE(city.type, std::nullopt);
        QCOMPARE(city.stationcount, 12);
        QCOMPARE(city.key(), QStringLiteral("hamburg"));
        QCOMPARE(node.children[2].key(), QStringLiteral("Nameless"));
        // The nodes are compared and not the JSON text, because a count that came as "120" need
        // not be written back as a text.
        QCOMPARE(PlaceNode::fromJson(node.toJson()), node);

        // A null list of children means none, while a value of another type is an error, as the
        // next test shows.
        const PlaceNode empty = PlaceNode::fromJson(object(R"({"children":null})"));
        QVERIFY(empty.children.isEmpty());
        QCOMPARE(empty.name, QString());
        QCOMPARE(empty.other, 0);
    }

    void placeNodeOfWrongShapeFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("children not a list") << QByteArray(R"({"children":{"code":"DE-BE"}})");
        // One bad child fails the whole node; it is not skipped, so a list that decodes is
        // complete.
        QTest::newRow("child not an object") << QByteArray(R"({"children":["DE-BE"]})");
        QTest::newRow("child code not a text") << QByteArray(R"({"children":[{"code":7}]})");
        QTest::newRow("child type not a text") << QByteArray(R"({"children":[{"type":true}]})");
        QTest::newRow("name not a text") << QByteArray(R"({"name":[]})");
    }
    void placeNodeOfWrongShapeFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, PlaceNode::fromJson(object(json)));
    }

    void placeFromRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("region"); // null: absent
        QTest::addColumn<QString>("city");   // null: absent
        // A null string marks an absent part in this table, and is told apart from an empty one
        // when the expected PlaceRef is built.
        const QString none;
        QTest::newRow("country") << "/browse/de" << true << "DE" << none << none;
        QTest::newRow("no leading slash") << "browse/fr" << true << "FR" << none << none;
        QTest::newRow("region upper-cased") << "/browse/de/de-be" << true << "DE" << "DE-BE" << none;
        // "-" holds the region's position when there is none, and it is kept as the region value.
        // The city keeps its case, unlike the two codes.
        QTest::newRow("city without region") << "/browse/de/-/Hamburg" << true << "DE" << "-" << "Hamburg";
        // %C3%BC are the two UTF-8 bytes of ü and %20 is a space, so the city reads "München
        // Nord".
        QTest::newRow("city decoded, case kept")
            << "/browse/de/de-by/M%C3%BCnchen%20Nord" << true << "DE" << "DE-BY" << QStringLiteral("München Nord");
        // The route must be split at slashes before decoding: a%2Fb is then one segment that
        // becomes "a/b", while decoding first would yield five segments and be refused.
        QTest::newRow("encoded slash stays in the city") << "/browse/gb/gb-lnd/a%2Fb" << true << "GB" << "GB-LND" << "a/b";
        // %64 is the letter d, so codes are decoded before they are checked and upper-cased.
        QTest::newRow("encoded country") << "/browse/%64e" << true << "DE" << none << none;
        QTest::newRow("three-letter country") << "/browse/deu" << false << none << none << none;
        QTest::newRow("digit in country") << "/browse/d1" << false << none << none << none;
        // %0A decodes to a line break. A regular expression that ends in $ also matches just
        // before a final line break, so the check must cover the whole text.
        QTest::newRow("country with newline") << "/browse/de%0A" << false << none << none << none;
        QTest::newRow("region name, not a code") << "/browse/de/bavaria" << false << none << none << none;
        // Two characters after the dash (de-be) and three (gb-lnd) are accepted, four are not.
        QTest::newRow("region code too long") << "/browse/de/de-1234" << false << none << none << none;
        QTest::newRow("region with newline") << "/browse/de/de-be%0A" << false << none << none << none;
        // Counts "browse" too: browse, de, -, x and y make five, one more than a full place needs.
        QTest::newRow("five segments") << "/browse/de/-/x/y" << false << none << none << none;
        QTest::newRow("browse alone") << "/browse" << false << none << none << none;
        QTest::newRow("other first segment") << "/places/de" << false << none << none << none;
        QTest::newRow("Browse is not browse") << "/Browse/de" << false << none << none << none;
        QTest::newRow("empty") << "" << false << none << none << none;
    }
    void placeFromRoute()
    {
        QFETCH(QString, route);
        QFETCH(bool, valid);
        QFETCH(QString, cc);
        QFETCH(QString, region);
        QFETCH(QString, city);
        const std::optional<PlaceRef> place = PlaceRef::fromRoute(route);
        QCOMPARE(place.has_value(), valid);
        // An invalid route has no value, so the dereference below must not be reached.
        if (!valid)
            return;
        // Tests for null and not for empty, which keeps an absent part apart from one that is
        // present but blank.
        const auto asOptional = [](const QString &s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(*place, PlaceRef(cc, asOptional(region), asOptional(city)));
    }

    void placeKinds_data()
    {
        QTest::addColumn<PlaceRef>("place");
        QTest::addColumn<bool>("isRegion");
        QTest::addColumn<bool>("canDrill");
        QTest::addColumn<QString>("text");
        const QString de = QStringLiteral("DE");
        // isRegion holds only for a real region code without a city. Countries and regions can be
        // drilled into, while "-" and any city are end points.
        QTest::newRow("country") << PlaceRef(de) << false << true << "PlaceRef(DE, null, null)";
        QTest::newRow("region") << PlaceRef(de, opt("DE-BE")) << true << true << "PlaceRef(DE, DE-BE, null)";
        QTest::newRow("no region") << PlaceRef(de, opt("-")) << false << false << "PlaceRef(DE, -, null)";
        QTest::newRow("city in region") << PlaceRef(de, opt("DE-BE"), opt("berlin")) << false << false
                                        << "PlaceRef(DE, DE-BE, berlin)";
        // A city is an end point even when no region is given, and toString() prints the absent
        // region as null, unlike the "-" two rows above.
        QTest::newRow("city without region") << PlaceRef(de, std::nullopt, opt("x")) << false << false
                                             << "PlaceRef(DE, null, x)";
    }
    void placeKinds()
    {
        QFETCH(PlaceRef, place);
        QFETCH(bool, isRegion);
        QFETCH(bool, canDrill);
        QFETCH(QString, text);
        QCOMPARE(place.isRegion(), isRegion);
        QCOMPARE(place.canDrill(), canDrill);
        QCOMPARE(place.toString(), text);
        // The property that QML reads must give the same answer as the C++ method.
        QCOMPARE(gadgetProperty(place, "isRegion").toBool(), isRegion);
    }

    void placeChildrenAndQuery()
    {
        const PlaceRef country(QStringLiteral("DE"));
        // child() returns a new place and leaves the parent unchanged, so country and region can
        // be used again below.
        const PlaceRef region = country.child(opt("DE-BE"));
        QCOMPARE(region, PlaceRef(QStringLiteral("DE"), opt("DE-BE")));
        // With no region given, the parent's DE-BE is kept and only the city is added.
        const PlaceRef city = region.child(std::nullopt, opt("berlin"));
        QCOMPARE(city, PlaceRef(QStringLiteral("DE"), opt("DE-BE"), opt("berlin")));
        // A child without a city given has none, even when the parent had one.
        QCOMPARE(city.child(), region);
        QCOMPARE(country.child(opt("-")), PlaceRef(QStringLiteral("DE"), opt("-")));
        QVERIFY(!(region == city));

        using Params = QList<std::pair<QString, QString>>;
        // Parts that are absent produce no parameter at all. The list is compared in order, so cc
        // must come first, then region, then city.
        QCOMPARE(country.queryParams(), (Params{{QStringLiteral("cc"), QStringLiteral("DE")}}));
        // The "-" is sent like a real region, so the query can still tell "no region" from "no
        // region given".
        QCOMPARE(PlaceRef(QStringLiteral("DE"), opt("-"), opt("x")).queryParams(),
                 (Params{{QStringLiteral("cc"), QStringLiteral("DE")},
                         {QStringLiteral("region"), QStringLiteral("-")},
                         {QStringLiteral("city"), QStringLiteral("x")}}));
        // Absent and empty differ: they are different places.
        QVERIFY(PlaceRef(QStringLiteral("DE"), opt("")) != country);
        // Either direction will do, but two different places must not rank as equal, or a sorted
        // container would take them for one.
        QVERIFY(country < region || region < country);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
