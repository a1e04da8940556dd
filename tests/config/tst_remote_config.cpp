/*
 * Checks how a remote configuration document is decoded, where it falls back to defaults and how
 * it is encoded again. Fixtures are JSON texts: parsePayload turns the bytes into an object,
 * RemoteConfig::fromJson decodes that, and the tests look at the decoded fields, at the theme
 * applied to NeuTokens or at the output of toJson. A bad value is expected to cost just that
 * value, while a payload that is no object, or a schema newer than 1, rejects the document as a
 * whole. The tests share no changing state, so their order does not matter.
 */
#include "config/config_api.h"
#include "config/remote_config.h"

#include <QJsonDocument>
#include <QTest>

using namespace wavelorn;

namespace {

// JSON written with single quotes, so that fixtures read easily in C++ strings.
QByteArray j(const char *text)
{
    // Every single quote becomes a double one, so a fixture cannot hold an apostrophe inside a
    // text: 'it's' would end the JSON string after "it".
    QByteArray json(text);
    return json.replace('\'', '"');
}

// Passing a fixed time keeps fetchedAt equal between two decodes. Without it fromJson stamps the
// current time, and comparisons of whole configurations could differ.
const QDateTime kFetched = QDateTime::fromMSecsSinceEpoch(1798761600000, Qt::UTC);

QJsonObject object(const QByteArray &json)
{
    return ConfigApi::parsePayload(json);
}

// Decodes a document made of one field, e.g. field("ttlSeconds", "30").
RemoteConfig decodeField(const char *name, const QByteArray &valueJson)
{
    // The value is spliced in as raw JSON, so a text must bring its own quotes: 120 arrives as a
    // number, "120" with quotes as a text.
    const QByteArray document = "{\"" + QByteArray(name) + "\":" + valueJson + "}";
    auto config = RemoteConfig::fromJson(object(document), kFetched);
    // fromJson gives no value for a schema newer than 1. The QtTest checks leave a function
    // without a return value, which does not compile in one that returns a config, so qFatal ends
    // the run instead.
    if (!config)
        qFatal("document unexpectedly ignored");
    return *config;
}

// An id is the kind, followed by a colon and the source when there is one: tag:jazz, but plain
// topVoted.
QStringList ids(const QList<BrowseSection> &sections)
{
    QStringList out;
    for (const auto &section : sections)
        out << section.id();
    return out;
}

// A label is the title if there is one. Otherwise a tag shows its source, such as jazz, and a
// fixed kind shows a built-in name, such as Top Voted.
QStringList labels(const QList<BrowseSection> &sections)
{
    QStringList out;
    for (const auto &section : sections)
        out << section.label();
    return out;
}

// A JSON text literal of the given characters (escapes are left to the caller).
QByteArray quoted(const char *text)
{
    return '"' + QByteArray(text) + '"';
}

QStringList list(const char *csv)
{
    // Parts are not trimmed, so a space after a comma would become part of the next entry and
    // break the comparison.
    return QString::fromLatin1(csv).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of the _data slot with the
// same name. QFETCH finds a column by the variable's name and needs the exact type, so renaming or
// retyping a column means changing both slots of the pair.
class TestRemoteConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A lifetime under 60 seconds is replaced by the default of 900, not raised to 60. The 59.9
    // row would fail if the value were rounded before the check, and 90.7 must become 90, not 91.
    void ttlFallsBackBelowAMinute_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("30 is too short") << QByteArray("30") << qint64(900);
        QTest::newRow("59.9 is too short") << QByteArray("59.9") << qint64(900);
        QTest::newRow("60 is the least") << QByteArray("60") << qint64(60);
        QTest::newRow("fraction dropped") << QByteArray("90.7") << qint64(90);
        QTest::newRow("negative") << QByteArray("-120") << qint64(900);
        QTest::newRow("text") << QByteArray("\"120\"") << qint64(900);
        QTest::newRow("null") << QByteArray("null") << qint64(900);
        // 1e300 fits no integer type, so it has to be limited before it is converted. The cap is
        // the largest signed 32-bit number, counted in seconds.
        QTest::newRow("absurdly large is capped") << QByteArray("1e300") << qint64(2147483647);
    }
    void ttlFallsBackBelowAMinute()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, seconds);
        // Duration is built from milliseconds, so 60 becomes 60000. The capped row gives
        // 2147483647000, which would overflow a 32-bit column type.
        QCOMPARE(decodeField("ttlSeconds", value).ttl, Duration(seconds * 1000));
    }

    void onlyKnownBooleanFlagsAreTaken_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("on");
        // A flag that is not stored reads as on, so flag() alone cannot tell a kept true from a
        // dropped value. The number of stored entries can: 1 for sonosCast set to true, 0 for
        // podcasts set to 'no'.
        QTest::addColumn<int>("stored");
        QTest::newRow("text is not a boolean") << QByteArray(j("{'podcasts':'no'}")) << "podcasts" << true << 0;
        QTest::newRow("number is not a boolean") << QByteArray(j("{'podcasts':0}")) << "podcasts" << true << 0;
        QTest::newRow("false switches off") << QByteArray(j("{'podcasts':false}")) << "podcasts" << false << 1;
        QTest::newRow("true is kept") << QByteArray(j("{'sonosCast':true}")) << "sonosCast" << true << 1;
        QTest::newRow("unknown name dropped") << QByteArray(j("{'teleport':false}")) << "teleport" << true << 0;
        QTest::newRow("unread flags kept") << QByteArray(j("{'alarms':false,'hlsPrefetch':false}")) << "alarms"
                                           << false << 2;
        QTest::newRow("not an object") << QByteArray(j("[{'podcasts':false}]")) << "podcasts" << true << 0;
        QTest::newRow("absent flag is on") << QByteArray(j("{'uploads':false}")) << "micRecording" << true << 1;
    }
    void onlyKnownBooleanFlagsAreTaken()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QString, name);
        QFETCH(bool, on);
        QFETCH(int, stored);
        const RemoteConfig config = decodeField("flags", flags);
        QCOMPARE(config.flag(name), on);
        QCOMPARE(config.flags.size(), stored);
    }

    void copyTextsFallBackToBuiltIns_data()
    {
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        const QString tagline = QStringLiteral("An audio player with a focus on internet radio.");
        QTest::newRow("document text") << QByteArray(j("{'about.tagline':'Radio, rewound.'}")) << "about.tagline"
                                       << "Radio, rewound." << 1;
        QTest::newRow("built-in tagline") << QByteArray(j("{}")) << "about.tagline" << tagline << 0;
        QTest::newRow("non-text dropped") << QByteArray(j("{'about.tagline':7}")) << "about.tagline" << tagline << 0;
        // An empty text from the document is stored and hides the built-in tagline. That is how a
        // document can blank a text, whereas a number in the same place brings the tagline back.
        QTest::newRow("empty text is a text") << QByteArray(j("{'about.tagline':''}")) << "about.tagline" << ""
                                              << 1;
        QTest::newRow("notice defaults to empty") << QByteArray(j("{}")) << "about.notice" << "" << 0;
        // text() answers an unknown key with an empty string, the same as for a notice that is not
        // set.
        QTest::newRow("unknown key dropped") << QByteArray(j("{'home.banner':'Hi'}")) << "home.banner" << "" << 0;
    }
    void copyTextsFallBackToBuiltIns()
    {
        QFETCH(QByteArray, copy);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, stored);
        const RemoteConfig config = decodeField("copy", copy);
        QCOMPARE(config.text(key), text);
        QCOMPARE(config.copy.size(), stored);
    }

    void idListsKeepKnownIdsOnceInOrder_data()
    {
        QTest::addColumn<QByteArray>("nav");
        QTest::addColumn<QStringList>("drawer");
        QTest::addColumn<QStringList>("homeTabs");
        const QStringList drawer = NavConfig::defaultDrawer();
        const QStringList tabs = NavConfig::defaultHomeTabs();
        // podcasts is a known drawer id but not a home tab, so the two lists have separate sets of
        // known ids. The first recordings fixes the position and the second is dropped, leaving
        // recordings,browse.
        QTest::newRow("duplicates and unknown dropped")
            << QByteArray(j("{'homeTabs':['recordings','browse','recordings','podcasts']}")) << drawer
            << list("recordings,browse");
        // A list with nothing usable in it counts as absent, so a document cannot leave the app
        // without home tabs.
        QTest::newRow("empty list gives default") << QByteArray(j("{'homeTabs':[]}")) << drawer << tabs;
        QTest::newRow("nothing known gives default") << QByteArray(j("{'homeTabs':['x',3,null]}")) << drawer << tabs;
        QTest::newRow("not a list gives default") << QByteArray(j("{'homeTabs':'browse'}")) << drawer << tabs;
        // A valid list may be shorter than the default: the ids left out are not appended. The
        // other list keeps its own default.
        QTest::newRow("drawer reordered") << QByteArray(j("{'drawer':['about','radio',1]}")) << list("about,radio")
                                          << tabs;
        QTest::newRow("ids are case-sensitive") << QByteArray(j("{'drawer':['Radio'],'homeTabs':['mystations']}"))
                                                << drawer << tabs;
        QTest::newRow("nav not an object") << QByteArray(j("['radio']")) << drawer << tabs;
    }
    void idListsKeepKnownIdsOnceInOrder()
    {
        QFETCH(QByteArray, nav);
        QFETCH(QStringList, drawer);
        QFETCH(QStringList, homeTabs);
        const NavConfig decoded = decodeField("nav", nav).nav;
        QCOMPARE(decoded.drawer, drawer);
        QCOMPARE(decoded.homeTabs, homeTabs);
    }

    void browseSectionsAreValidatedAndUnique_data()
    {
        QTest::addColumn<QByteArray>("sections");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("labels");
        // A tag needs a source, so the first entry goes. Both topVoted entries have the same id
        // and the first one wins, which is why the label is Top Voted and the title Best is lost.
        QTest::newRow("tag without source, two topVoted")
            << QByteArray(j("[{'kind':'tag'},{'kind':'topVoted'},{'kind':'topVoted','title':'Best'}]"))
            << list("topVoted") << list("Top Voted");
        QTest::newRow("sources and titles trimmed")
            << QByteArray(j("[{'kind':'tag','source':'  jazz '},{'kind':'country','source':'DE','title':' Germany '}]"))
            << list("tag:jazz,country:DE") << list("jazz,Germany");
        // The source is trimmed before it is checked, so three spaces count as none and the
        // country entry is dropped like one without a source.
        QTest::newRow("blank source is none") << QByteArray(j("[{'kind':'country','source':'   '},{'kind':'tags'}]"))
                                              << list("tags") << list("Tags");
        QTest::newRow("blank title falls back") << QByteArray(j("[{'kind':'countries','title':'  '}]"))
                                                << list("countries") << list("Countries");
        // A source is not needed for countries, yet it becomes part of the id. It does not change
        // the label, unlike the source of a tag.
        QTest::newRow("source on a fixed kind is kept")
            << QByteArray(j("[{'kind':'countries','source':'EU'}]")) << list("countries:EU") << list("Countries");
        QTest::newRow("same id once") << QByteArray(j("[{'kind':'tag','source':'rock'},{'kind':'tag','source':'rock','title':'Rock'}]"))
                                      << list("tag:rock") << list("rock");
        // When no entry survives, the three default sections are used, just as for an empty id
        // list.
        QTest::newRow("unknown kinds and non-objects")
            << QByteArray(j("[{'kind':'bogus'},'topVoted',5,{'kind':7},{'source':'x'}]")) << list("topVoted,countries,tags")
            << list("Top Voted,Countries,Tags");
        QTest::newRow("non-text source") << QByteArray(j("[{'kind':'tag','source':42}]"))
                                         << list("topVoted,countries,tags") << list("Top Voted,Countries,Tags");
    }
    void browseSectionsAreValidatedAndUnique()
    {
        QFETCH(QByteArray, sections);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, labels);
        const NavConfig nav = decodeField("nav", "{\"browseSections\":" + sections + "}").nav;
        // The fetched variables must be named like their columns and so hide the helper functions
        // ids and labels. The leading :: reaches the functions.
        QCOMPARE(::ids(nav.browseSections), ids);
        QCOMPARE(::labels(nav.browseSections), labels);
    }

    void browseSectionsEqualByKindTitleAndSource()
    {
        const BrowseSection plain{QStringLiteral("tag"), std::nullopt, QStringLiteral("rock")};
        const BrowseSection titled{QStringLiteral("tag"), QStringLiteral("Rock"), QStringLiteral("rock")};
        // The id leaves out the title, so both sections are tag:rock and would count as duplicates
        // in a list, although they are not equal.
        QCOMPARE(plain.id(), titled.id());
        QVERIFY(plain != titled);
        // The outer parentheses are needed because the preprocessor does not treat braces as
        // grouping and would split the macro argument at the commas.
        QVERIFY(titled == (BrowseSection{QStringLiteral("tag"), QStringLiteral("Rock"), QStringLiteral("rock")}));
    }

    void colourTextsFollowThePattern_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("taken");
        // The number is laid out as 0xAARRGGBB. Six digits get alpha FF, so #112233 becomes
        // 0xFF112233, and colours are written back with eight upper-case digits.
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("written");
        QTest::newRow("6 digits are opaque") << quoted("#112233") << true << 0xFF112233u << "#FF112233";
        QTest::newRow("8 digits carry alpha") << quoted("#80112233") << true << 0x80112233u << "#80112233";
        QTest::newRow("lower case written upper") << quoted("#aabbcc") << true << 0xFFAABBCCu << "#FFAABBCC";
        // This valid colour has the value 0, the same number the refused rows carry, so the
        // separate taken column is needed.
        QTest::newRow("transparent black") << quoted("#00000000") << true << 0x00000000u << "#00000000";
        QTest::newRow("no hash") << quoted("112233") << false << 0u << "";
        QTest::newRow("5 digits") << quoted("#11223") << false << 0u << "";
        QTest::newRow("7 digits") << quoted("#1122334") << false << 0u << "";
        QTest::newRow("9 digits") << quoted("#112233445") << false << 0u << "";
        QTest::newRow("not hex") << quoted("#GG2233") << false << 0u << "";
        // The doubled backslash leaves \n as a JSON escape, so the decoded text really ends in a
        // newline. A pattern ending in $ would let that through, because $ also matches just
        // before a final newline.
        QTest::newRow("trailing newline") << quoted("#112233\\n") << false << 0u << "";
        QTest::newRow("colour name") << quoted("red") << false << 0u << "";
        // 1122867 is 0x112233, the same colour as in the first row, but a number is not accepted
        // in place of a text.
        QTest::newRow("number") << QByteArray("1122867") << false << 0u << "";
    }
    void colourTextsFollowThePattern()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, taken);
        QFETCH(quint32, argb);
        QFETCH(QString, written);
        // The value is used twice, as a general token and inside the dark palette, so both
        // decoding paths must follow the same pattern.
        const RemoteConfig config =
            decodeField("theme", "{\"tokens\":{\"accent\":" + value + "},\"dark\":{\"paper\":" + value + "}}");
        const NeuTokens tokens = config.theme.applyTo(NeuTokens{});
        const NeuTokens defaults;
        if (!taken) {
            QVERIFY(config.theme.isEmpty());
            QCOMPARE(tokens, defaults);
            return;
        }
        QCOMPARE(tokens.accent.rgba(), argb);
        QCOMPARE(tokens.dark.paper.rgba(), argb);
        // Neighbours of the overridden colour must keep their defaults, in the same palette as
        // well as in the untouched light one.
        QCOMPARE(tokens.dark.ink, defaults.dark.ink);
        QCOMPARE(tokens.light, defaults.light);
        const QJsonObject theme = config.toJson().value(QLatin1String("theme")).toObject();
        QCOMPARE(theme.value(QLatin1String("tokens")).toObject().value(QLatin1String("accent")).toString(), written);
        QCOMPARE(theme.value(QLatin1String("dark")).toObject().value(QLatin1String("paper")).toString(), written);
        // A palette without overrides is left out of the encoded theme rather than written as an
        // empty object.
        QVERIFY(!theme.contains(QLatin1String("light")));
    }

    void sizeTokensMustLieInTheirRange_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("taken");
        // Both ends of a range belong to it: radius accepts 0 and 40 and refuses -0.1 and 41. A
        // value outside is dropped, not moved to the nearest end, so the default stays in force.
        QTest::newRow("radius 41 is too large") << "radius" << QByteArray("41") << false;
        QTest::newRow("radius 40 is the most") << "radius" << QByteArray("40") << true;
        QTest::newRow("radius 0 is the least") << "radius" << QByteArray("0") << true;
        QTest::newRow("negative") << "radius" << QByteArray("-0.1") << false;
        QTest::newRow("number as text") << "radius" << quoted("12") << false;
        QTest::newRow("colour for a size") << "radius" << quoted("#112233") << false;
        QTest::newRow("borderWidth 8") << "borderWidth" << QByteArray("8") << true;
        QTest::newRow("borderWidth 8.01") << "borderWidth" << QByteArray("8.01") << false;
        QTest::newRow("shadowOffset 12") << "shadowOffset" << QByteArray("12") << true;
        QTest::newRow("shadowOffset 12.5") << "shadowOffset" << QByteArray("12.5") << false;
        QTest::newRow("radiusLarge 60") << "radiusLarge" << QByteArray("60") << true;
        QTest::newRow("radiusLarge 61") << "radiusLarge" << QByteArray("61") << false;
        QTest::newRow("size for a colour") << "accent" << QByteArray("5") << false;
        QTest::newRow("unknown token") << "glow" << QByteArray("5") << false;
    }
    void sizeTokensMustLieInTheirRange()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, value);
        QFETCH(bool, taken);
        const RemoteConfig config =
            decodeField("theme", "{\"tokens\":{\"" + token.toLatin1() + "\":" + value + "}}");
        QCOMPARE(config.theme.sizeTokens.contains(token), taken);
        NeuTokens tokens = config.theme.applyTo(NeuTokens{});
        if (taken) {
            // The value is wrapped in an array because QJsonDocument does not parse a bare number:
            // [40] is read and its first element gives 40.
            QCOMPARE(*tokens.sizeToken(token), QJsonDocument::fromJson("[" + value + "]").array().at(0).toDouble());
        } else {
            QVERIFY(config.theme.isEmpty());
            QCOMPARE(tokens, NeuTokens{});
        }
    }

    void overrideReplacesOnlyWhatItNames()
    {
        // Valid and invalid entries are mixed on purpose. The unknown bogus and the dark palette
        // that is a text are ignored without harming accent, radius or the light ink beside them.
        const RemoteConfig config = decodeField(
            "theme", j("{'tokens':{'accent':'#123456','radius':10},'light':{'ink':'#FF0000FF','bogus':'#000000'},'dark':'x'}"));
        const NeuTokens tokens = config.theme.applyTo(NeuTokens{});
        NeuTokens expected;
        expected.accent = QColor::fromRgba(0xFF123456);
        expected.radius = 10;
        expected.light.ink = QColor::fromRgba(0xFF0000FF);
        QCOMPARE(tokens, expected);
        // The player bar has the accent colour by default, but as a value of its own. Overriding
        // accent does not carry over, so a document that wants both changed must name both.
        QCOMPARE(NeuTokens{}.playerBarBackground, NeuTokens{}.accent);
        QVERIFY(tokens.playerBarBackground != tokens.accent);
    }

    void schemaNewerThanOneIgnoresTheDocument_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("2") << QByteArray("2") << true;
        // The number's value counts, not its spelling, so 2.0 is the integer 2. The next row is
        // beyond 64-bit integers and must still count as newer instead of wrapping round.
        QTest::newRow("2.0") << QByteArray("2.0") << true;
        QTest::newRow("huge") << QByteArray("1e20") << true;
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("-3") << QByteArray("-3") << false;
        // A version that is no integer is treated like a missing one and the document is still
        // used, even though 1.5 is greater than 1.
        QTest::newRow("1.5 is not an integer") << QByteArray("1.5") << false;
        QTest::newRow("text") << quoted("2") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void schemaNewerThanOneIgnoresTheDocument()
    {
        QFETCH(QByteArray, schema);
        QFETCH(bool, ignored);
        // podcasts is on by default, so finding it off proves that the document was really decoded
        // and not replaced by defaults.
        const auto config =
            RemoteConfig::fromJson(object("{\"schemaVersion\":" + schema + ",\"flags\":{\"podcasts\":false}}"), kFetched);
        QCOMPARE(!config.has_value(), ignored);
        if (config)
            QVERIFY(!config->flag(QStringLiteral("podcasts")));
    }

    void garbageDocumentsAreRejectedWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("text") << quoted("flags");
        // The outer closing brace is missing, so the parser fails although the flags part is
        // complete.
        QTest::newRow("truncated") << QByteArray(j("{'flags':{'podcasts':false}"));
        QTest::newRow("html") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        // The length is given because the first byte is zero; without it the constructor would
        // stop there and yield an empty array, repeating the first row.
        QTest::newRow("binary") << QByteArray("\x00\xff{}", 4);
    }
    void garbageDocumentsAreRejectedWhole()
    {
        QFETCH(QByteArray, body);
        try {
            ConfigApi::parsePayload(body);
            // Reaching this line means nothing was thrown. Unparsable input and valid JSON of
            // another type must both end in the same FormatError and message.
            QFAIL("a non-object payload was accepted");
        } catch (const FormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("config payload is not an object"));
        }
    }

    void wrongTypesEverywhereGiveTheDefaults()
    {
        const auto config = RemoteConfig::fromJson(
            object(j("{'schemaVersion':'x','flags':[],'copy':'x','ttlSeconds':{},'version':[],'theme':7,'nav':null,'extra':1}")),
            kFetched);
        QVERIFY(config);
        // Equality covers fetchedAt too, so the expected object needs the same time; its other
        // fields keep their initial values.
        RemoteConfig defaults;
        defaults.fetchedAt = kFetched;
        QCOMPARE(*config, defaults);
    }

    void fetchedAtIsTheGivenTimeOrNow()
    {
        QCOMPARE(RemoteConfig::fromJson({}, kFetched)->fetchedAt, std::optional<QDateTime>(kFetched));
        // The stamp cannot be known in advance, so it is held between two clock readings. Both
        // limits are inclusive because all three may fall in the same millisecond.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime stamped = *RemoteConfig::fromJson({})->fetchedAt;
        QVERIFY(stamped >= before && stamped <= QDateTime::currentDateTimeUtc());
    }

    void encodingWritesOnlyWhatDiffers_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QByteArray>("encoded");
        // flags, schemaVersion, ttlSeconds and version are written even when nothing was set;
        // copy, nav and theme appear once they differ. The expected keys are in alphabetical order
        // because QJsonObject keeps them sorted.
        QTest::newRow("defaults")
            << QByteArray("{}") << QByteArray(j("{'flags':{},'schemaVersion':1,'ttlSeconds':900,'version':{}}"));
        // The drawer is given in its default order, so it does not differ and is not written back,
        // while homeTabs is.
        QTest::newRow("one nav list differs")
            << QByteArray(j("{'nav':{'homeTabs':['browse'],'drawer':['radio','podcasts','alarms','settings','about']}}"))
            << QByteArray(j("{'flags':{},'nav':{'homeTabs':['browse']},'schemaVersion':1,'ttlSeconds':900,'version':{}}"));
        QTest::newRow("sections")
            << QByteArray(j("{'nav':{'browseSections':[{'kind':'tag','source':'jazz','title':'Jazz'},{'kind':'tags'}]}}"))
            << QByteArray(j("{'flags':{},'nav':{'browseSections':[{'kind':'tag','source':'jazz','title':'Jazz'},{'kind':'tags'}]},'schemaVersion':1,'ttlSeconds':900,'version':{}}"));
        // The encoder writes the decoded values, not the original text: 120.9 was cut to 120 on
        // the way in and comes out as 120.
        QTest::newRow("copy, flags, gate, ttl")
            << QByteArray(j("{'schemaVersion':1,'ttlSeconds':120.9,'flags':{'uploads':false},'copy':{'about.notice':'Beta'},'version':{'minimum':'1.0','message':'m','storeUrl':{'linux':'u'}}}"))
            << QByteArray(j("{'copy':{'about.notice':'Beta'},'flags':{'uploads':false},'schemaVersion':1,'ttlSeconds':120,'version':{'message':'m','minimum':'1.0','storeUrl':{'linux':'u'}}}"));
        // The three-digit #fff is refused, so onAccent vanishes. #00ff00 returns with its alpha as
        // #FF00FF00, and the empty light palette is omitted.
        QTest::newRow("theme")
            << QByteArray(j("{'theme':{'tokens':{'onAccent':'#fff','error':'#00ff00','radius':7.5},'light':{},'dark':{'ink':'#01020304'}}}"))
            << QByteArray(j("{'flags':{},'schemaVersion':1,'theme':{'dark':{'ink':'#01020304'},'tokens':{'error':'#FF00FF00','radius':7.5}},'ttlSeconds':900,'version':{}}"));
    }
    void encodingWritesOnlyWhatDiffers()
    {
        QFETCH(QByteArray, document);
        QFETCH(QByteArray, encoded);
        const auto config = RemoteConfig::fromJson(object(document), kFetched);
        QVERIFY(config);
        QCOMPARE(QJsonDocument(config->toJson()).toJson(QJsonDocument::Compact), encoded);
        // What was encoded decodes to the same configuration.
        QCOMPARE(RemoteConfig::fromJson(config->toJson(), kFetched), config);
    }

    void fullDocumentSurvivesTheRoundTrip()
    {
        // Flags, copy keys and theme tokens are given valid values, several at or near a limit,
        // such as shadowOffset 12 and radiusLarge 59.999. A new field belongs here as well.
        const QByteArray document = j("{"
            "'schemaVersion': 1, 'ttlSeconds': 3600,"
            "'flags': {'podcasts': false, 'recordings': true, 'liveRecording': false, 'scheduledRecordings': false,"
            "'micRecording': true, 'uploads': false, 'sonosCast': false, 'remoteControl': true,"
            "'alarms': false, 'hlsPrefetch': true},"
            "'copy': {'about.tagline': 'T', 'about.notice': 'N'},"
            "'version': {'minimum': '1.2', 'recommended': '1.3.0.4', 'message': 'Update',"
            "'storeUrl': {'macos': 'https://m', 'windows': 'https://w'}},"
            "'theme': {'tokens': {'accent': '#10203040', 'accent2': '#ABCDEF', 'accent3': '#000000',"
            "'error': '#FFFFFFFF', 'onAccent': '#7F7F7F', 'playerBarBackground': '#123456',"
            "'borderWidth': 0, 'shadowOffset': 12, 'radius': 0.1, 'radiusLarge': 59.999},"
            "'light': {'ink': '#111111', 'paper': '#222222', 'tabStrip': '#333333'},"
            "'dark': {'ink': '#444444', 'paper': '#555555', 'tabStrip': '#66666666'}},"
            "'nav': {'drawer': ['settings', 'radio'], 'homeTabs': ['myStations'],"
            "'browseSections': [{'kind': 'country', 'source': 'FR', 'title': 'France'},"
            "{'kind': 'topVoted', 'title': 'Best'}]}"
            "}");
        const auto config = RemoteConfig::fromJson(object(document), kFetched);
        QVERIFY(config);
        // The counts show that no fixture value was dropped on the first decode. Without them a
        // refused value would go unnoticed, since the reduced configuration also survives the
        // round trip.
        QCOMPARE(config->flags.size(), 10);
        QCOMPARE(config->theme.colorTokens.size(), 6);
        QCOMPARE(config->theme.sizeTokens.size(), 4);
        const QByteArray encoded = QJsonDocument(config->toJson()).toJson(QJsonDocument::Compact);
        // This goes through the encoded bytes and parsePayload again, so a loss in the JSON text
        // itself would show up too.
        QCOMPARE(RemoteConfig::fromJson(object(encoded), kFetched), config);
    }

};

// The guiless main creates no GUI application, so the tests run without a display; QColor is a
// plain value and does not need one.
QTEST_GUILESS_MAIN(TestRemoteConfig)
#include "tst_remote_config.moc"
