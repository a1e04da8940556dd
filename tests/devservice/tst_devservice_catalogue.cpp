/*
 * Starts one development service and checks, over HTTP, that its radio catalogue agrees with
 * itself: the counts in countries, tags and places must equal the lengths of the station lists
 * behind them. Requests go through service(), long lists are gathered by all(), and replies are
 * parsed by the harness's jsonArray() and jsonObject(). Most test functions share that one service
 * and its config file, so what one test writes or clicks is visible to the tests after it. Search,
 * similar stations, stream discovery, error replies and the config document are covered in the
 * same run.
 */
#include "devservice_harness.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// Keys a station must carry as JSON strings. An empty string passes, but a missing key or a null
// does not, because isString() is false for both.
const QStringList kTextKeys{QStringLiteral("stationuuid"), QStringLiteral("name"),        QStringLiteral("url"),
                            QStringLiteral("url_resolved"), QStringLiteral("favicon"),    QStringLiteral("homepage"),
                            QStringLiteral("country"),      QStringLiteral("countrycode"), QStringLiteral("city"),
                            QStringLiteral("region"),       QStringLiteral("iso_3166_2"), QStringLiteral("tags"),
                            QStringLiteral("codec"),        QStringLiteral("description")};

// Joins an extra query to a path that may already have one. "/stations/byplace?cc=US" gets
// "&limit=7", while "/stations/bytag/jazz" gets "?limit=7".
QString withQuery(const QString &path, const QString &query)
{
    return path + (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

// Keeps the order of the list, so comparing two results checks the sorting as well as the
// membership.
QStringList idsOf(const QJsonArray &stations)
{
    QStringList ids;
    for (const QJsonValue &s : stations)
        ids << s[QStringLiteral("stationuuid")].toString();
    return ids;
}

// QString::toLower() folds letters beyond ASCII too, which the "münchen" search row depends on.
QString lowerText(const QJsonValue &station, const QString &key)
{
    return station[key].toString().toLower();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named with the suffix
// _data fills the table for the slot of the same name. The helpers above the slots are not run as
// tests. Those that use QVERIFY or QCOMPARE return void, because a failed check leaves the
// function with a plain return.
class TestDevServiceCatalogue : public QObject
{
    Q_OBJECT

    QTemporaryDir m_configDir;
    // Set in initTestCase() to a file inside m_configDir and passed to the service, so
    // writeConfig() changes what the running service hands out.
    QString m_configPath;
    // Declared after m_configDir, so it is destroyed first and the service object is gone before
    // its config directory is removed.
    std::unique_ptr<DevService> m_service;

    // Valid only once initTestCase() has created the service, since it dereferences the pointer
    // without a check.
    DevService &service() { return *m_service; }

    // Every station of a list, page by page.
    QJsonArray all(const QString &path)
    {
        // A page shorter than 1000 is the last one. With 2300 stations the offsets are 0, 1000 and
        // 2000, and the page of 300 ends the loop. With exactly 2000 a third, empty page ends it.
        QJsonArray out;
        for (int offset = 0; true; offset += 1000) {
            // Only the query part goes through arg(), before it is joined to the path. Escapes in
            // the path such as "%20" are therefore never taken for place markers.
            const HttpResponse r = service().get(withQuery(path, QStringLiteral("limit=1000&offset=%1").arg(offset)));
            // This function returns a value, so it can't use QCOMPARE. The warning puts the failed
            // request in the log, next to the count mismatch the caller is likely to report.
            if (r.status != 200)
                qWarning() << path << r.status << r.body;
            const QJsonArray page = jsonArray(r);
            for (const QJsonValue &v : page)
                out.append(v);
            if (page.size() < 1000)
                return out;
        }
    }

    // Replaces the whole config file. A failed open marks the test as failed but returns only from
    // this helper, not from the caller.
    void writeConfig(const QByteArray &content)
    {
        QFile file(m_configPath);
        // Truncate matters when the new text is shorter than the old, as otherwise the old tail
        // would stay behind it. The QFile closes and flushes at the end of the function, so the
        // content is on disk before the caller sends its next request.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Checks one region of a country three ways: the count its parent node gives, the count its
    // own node gives, and the stations listed for it. It then does the same for the cities below
    // it. A failed check ends this region only, and placeTreeAgreesWithTheStationLists() goes on
    // to the next with the test already marked as failed.
    void checkRegion(const QString &cc, const QJsonObject &child)
    {
        const QString code = child[QStringLiteral("code")].toString();
        const QJsonArray stations = all(QStringLiteral("/api/radio/stations/byplace?cc=%1&region=%2").arg(cc, code));
        QCOMPARE(stations.size(), child[QStringLiteral("stationcount")].toInteger());
        for (const QJsonValue &s : stations)
            QCOMPARE(s[QStringLiteral("iso_3166_2")].toString(), code);
        const QJsonObject region = jsonObject(service().get(QStringLiteral("/api/radio/places/%1/%2").arg(cc, code)));
        QCOMPARE(region[QStringLiteral("stationcount")].toInteger(), child[QStringLiteral("stationcount")].toInteger());
        // Starts from the stations not assigned to a city and adds the cities below. A region of
        // 40 stations with 5 in "other" needs city counts that add up to 35.
        qint64 sum = region[QStringLiteral("other")].toInteger();
        // A city of "-" asks for the stations that "other" counts, so the bucket can be listed
        // like a real city.
        QCOMPARE(all(QStringLiteral("/api/radio/stations/byplace?cc=%1&region=%2&city=-").arg(cc, code)).size(),
                 region[QStringLiteral("other")].toInteger());
        for (const QJsonValue &city : region[QStringLiteral("children")].toArray()) {
            // Regions carry a code but cities do not; the lower-case "city" key is what identifies
            // them in a request.
            QVERIFY(!city.toObject().contains(QStringLiteral("code")));
            const QString key = city[QStringLiteral("city")].toString();
            QCOMPARE(key, key.toLower());
            // City names can hold spaces or letters beyond ASCII, so the key is percent-encoded.
            // The arg() call with three strings fills the markers in one pass, so a "%20" inside
            // the encoded city is not read as a marker itself.
            const QJsonArray inCity = all(QStringLiteral("/api/radio/stations/byplace?cc=%1&region=%2&city=%3")
                                              .arg(cc, code, QString::fromLatin1(QUrl::toPercentEncoding(key))));
            QCOMPARE(inCity.size(), city[QStringLiteral("stationcount")].toInteger());
            // Stations keep their own spelling of the city, so they are lowered before they are
            // compared with the key.
            for (const QJsonValue &s : inCity)
                QCOMPARE(lowerText(s, QStringLiteral("city")), key);
            sum += city[QStringLiteral("stationcount")].toInteger();
        }
        // A station counted in two cities, or in none and not in "other", would make this sum
        // differ from the region's count.
        QCOMPARE(sum, region[QStringLiteral("stationcount")].toInteger());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The file has to exist with valid content before the service starts with its path. The
        // values 600 and false are the ones configDocumentIsReadFromItsFileOnEveryRequest()
        // expects to read first.
        m_configPath = m_configDir.filePath(QStringLiteral("config.json"));
        writeConfig(R"({"schemaVersion": 1, "ttlSeconds": 600, "flags": {"podcasts": false}})");
        m_service = std::make_unique<DevService>(
            QStringList{QStringLiteral("--no-icecast"), QStringLiteral("--auto-approve"), QStringLiteral("--config"), m_configPath});
        QVERIFY(m_service->start());
    }

    void cleanupTestCase()
    {
        // A stop that does not end with 0 fails the run, so trouble during shutdown is reported
        // even when the tests before it passed.
        QCOMPARE(m_service->stop(), 0);
    }

    void countriesAndTagsDescribeALargeCatalogue()
    {
        const HttpResponse countries = service().get(QStringLiteral("/api/radio/countries"));
        QCOMPARE(countries.status, 200);
        // Compares the whole header value, so an added charset parameter would fail as well.
        QCOMPARE(countries.headers.value("Content-Type"), std::optional<QByteArray>("application/json"));
        static const QRegularExpression code(QStringLiteral("^[A-Z]{2}$"));
        int withCode = 0;
        qint64 total = 0;
        for (const QJsonValue &c : jsonArray(countries)) {
            QVERIFY(!c[QStringLiteral("name")].toString().isEmpty());
            const QString cc = c[QStringLiteral("countrycode")].toString();
            // An empty code is allowed, for stations that name a country without a code. Otherwise
            // it must be two capital letters, which the place tests build their paths from.
            QVERIFY2(cc.isEmpty() || code.match(cc).hasMatch(), qPrintable(cc));
            QVERIFY(c[QStringLiteral("stationcount")].toInteger() > 0);
            total += c[QStringLiteral("stationcount")].toInteger();
            withCode += cc.isEmpty() ? 0 : 1;
        }
        // Lower bounds instead of exact numbers let the catalogue grow or change without breaking
        // the test, while a catalogue that was barely loaded still fails.
        QVERIFY2(withCode >= 30, qPrintable(QString::number(withCode)));
        QVERIFY2(total >= 3000, qPrintable(QString::number(total)));

        const QJsonArray tags = jsonArray(service().get(QStringLiteral("/api/radio/tags")));
        QSet<QString> names;
        for (const QJsonValue &t : tags) {
            QVERIFY(!t[QStringLiteral("name")].toString().isEmpty());
            QVERIFY(t[QStringLiteral("stationcount")].toInteger() > 0);
            names.insert(t[QStringLiteral("name")].toString());
        }
        // Must come before the find_if() below: once "jazz" is known to be among the names, the
        // search can't return end(), which must not be dereferenced.
        QVERIFY(names.contains(QStringLiteral("jazz")));
        QVERIFY(names.contains(QStringLiteral("demo")));
        // The count shown beside a tag must equal the number of stations its list returns when
        // read to the end.
        QCOMPARE(qsizetype(all(QStringLiteral("/api/radio/stations/bytag/jazz")).size()),
                 qsizetype(std::find_if(tags.begin(), tags.end(), [](const QJsonValue &t) {
                               return t[QStringLiteral("name")].toString() == QLatin1String("jazz");
                           })->toObject()[QStringLiteral("stationcount")].toInteger()));
    }

    void topVotedStationsCarryEveryKey()
    {
        const QJsonArray top = jsonArray(service().get(QStringLiteral("/api/radio/stations/topvote/50")));
        // Also guards the call to first() below, which needs an array that is not empty.
        QCOMPARE(top.size(), 50);
        // Starting from the largest value lets the first station pass with whatever votes it has.
        // After that the votes may stay equal or fall but not rise, so 90, 90, 12 passes and 90,
        // 12, 90 does not.
        qint64 previous = std::numeric_limits<qint64>::max();
        for (const QJsonValue &s : top) {
            for (const QString &key : kTextKeys)
                QVERIFY2(s[key].isString(), qPrintable(key));
            // QJsonValue has one type for numbers, so isDouble() is true for a whole number such
            // as 128 too.
            QVERIFY(s[QStringLiteral("bitrate")].isDouble());
            QVERIFY(!s[QStringLiteral("stationuuid")].toString().isEmpty());
            QVERIFY(s[QStringLiteral("votes")].toInteger() <= previous);
            previous = s[QStringLiteral("votes")].toInteger();
        }
        // The demo stations lead the list so a first look finds something that plays.
        QCOMPARE(top.first()[QStringLiteral("name")].toString(), QStringLiteral("Wavelorn Demo · Melody"));
    }

    void pagesSplitAListWithoutGapsOrOverlaps_data()
    {
        QTest::addColumn<QString>("path");
        // The rows mix paths with and without a query of their own, so both branches of
        // withQuery() are used. Each list needs at least 21 stations for the test to pass.
        QTest::newRow("by country") << QStringLiteral("/api/radio/stations/bycountry/DE");
        QTest::newRow("by tag") << QStringLiteral("/api/radio/stations/bytag/jazz");
        QTest::newRow("by place") << QStringLiteral("/api/radio/stations/byplace?cc=US&region=US-CA");
        QTest::newRow("search") << QStringLiteral("/api/radio/stations/search?q=radio");
        QTest::newRow("similar") << QStringLiteral("/api/radio/stations/de000000-0000-4000-8000-000000000002/similar");
    }

    void pagesSplitAListWithoutGapsOrOverlaps()
    {
        QFETCH(QString, path);
        // Fetches 21 stations at once, then the same range as three pages of 7 at offsets 0, 7 and
        // 14. Equal id lists mean that no station is skipped, repeated or moved between requests,
        // which needs a stable order in the service even among stations that tie.
        const QStringList whole = idsOf(jsonArray(service().get(withQuery(path, QStringLiteral("limit=21&offset=0")))));
        QCOMPARE(whole.size(), 21);
        QStringList paged;
        for (int offset : {0, 7, 14})
            paged += idsOf(jsonArray(service().get(withQuery(path, QStringLiteral("limit=7&offset=%1").arg(offset)))));
        QCOMPARE(paged, whole);
        // The comparison above would also pass if the same station were repeated in both lists.
        // Putting the ids in a set shows that all 21 differ.
        QCOMPARE(QSet<QString>(whole.begin(), whole.end()).size(), 21);
        // An offset past the end is an ordinary empty page and not an error. all() needs this when
        // a list's length is an exact multiple of 1000.
        const HttpResponse beyond = service().get(withQuery(path, QStringLiteral("limit=7&offset=100000")));
        QCOMPARE(beyond.status, 200);
        QVERIFY(jsonArray(beyond).isEmpty());
    }

    void aCountryIsFoundByCodeOrName()
    {
        // The code is sent in lower case on purpose, although the countries list gives it as "DE".
        // Both forms and the English name must lead to the same stations in the same order.
        const QStringList byCode = idsOf(all(QStringLiteral("/api/radio/stations/bycountry/de")));
        QCOMPARE(idsOf(all(QStringLiteral("/api/radio/stations/bycountry/Germany"))), byCode);
        const QJsonArray countries = jsonArray(service().get(QStringLiteral("/api/radio/countries")));
        for (const QJsonValue &c : countries)
            if (c[QStringLiteral("countrycode")].toString() == QLatin1String("DE"))
                QCOMPARE(byCode.size(), c[QStringLiteral("stationcount")].toInteger());
        // Stations that name no country are reached by the country's name alone.
        for (const QJsonValue &c : countries) {
            if (!c[QStringLiteral("countrycode")].toString().isEmpty())
                continue;
            const QString name = c[QStringLiteral("name")].toString();
            // The name becomes part of the path, so spaces and other special characters in it have
            // to be percent-encoded.
            QCOMPARE(all(QStringLiteral("/api/radio/stations/bycountry/") + QString::fromLatin1(QUrl::toPercentEncoding(name))).size(),
                     c[QStringLiteral("stationcount")].toInteger());
        }
    }

    // The place screens add children and "other" up to the node's count and list each child's
    // stations separately: every number must match the lists, for every country.
    void placeTreeAgreesWithTheStationLists()
    {
        // Two letters, a hyphen and one to three letters or digits, as in "US-CA". With the hyphen
        // fixed in third place, the startsWith(cc) check below is enough to tie a region to its
        // country.
        static const QRegularExpression regionCode(QStringLiteral("^[A-Z]{2}-[A-Z0-9]{1,3}$"));
        const QJsonArray countries = jsonArray(service().get(QStringLiteral("/api/radio/countries")));
        int regionsSeen = 0;
        int otherBuckets = 0;
        for (const QJsonValue &country : countries) {
            const QString cc = country[QStringLiteral("countrycode")].toString();
            // A place path is built from the country code, so entries without one have no node to
            // ask for. aCountryIsFoundByCodeOrName() covers them.
            if (cc.isEmpty())
                continue;
            const QJsonObject node = jsonObject(service().get(QStringLiteral("/api/radio/places/") + cc));
            const qint64 total = node[QStringLiteral("stationcount")].toInteger();
            QCOMPARE(total, country[QStringLiteral("stationcount")].toInteger());
            QCOMPARE(node[QStringLiteral("name")].toString(), country[QStringLiteral("name")].toString());
            const QJsonArray countryStations = all(QStringLiteral("/api/radio/stations/byplace?cc=") + cc);
            QCOMPARE(countryStations.size(), total);
            // Adds up the same way as checkRegion() does one level down: "other" plus the
            // children's counts must give the country's total.
            qint64 sum = node[QStringLiteral("other")].toInteger();
            // A region of "-" asks for the stations of the country that have no region, the ones
            // "other" counts.
            QCOMPARE(all(QStringLiteral("/api/radio/stations/byplace?cc=%1&region=-").arg(cc)).size(),
                     node[QStringLiteral("other")].toInteger());
            otherBuckets += node[QStringLiteral("other")].toInteger() > 0 ? 1 : 0;
            for (const QJsonValue &child : node[QStringLiteral("children")].toArray()) {
                const QString code = child[QStringLiteral("code")].toString();
                QVERIFY2(regionCode.match(code).hasMatch() && code.startsWith(cc), qPrintable(code));
                QVERIFY(!child[QStringLiteral("name")].toString().isEmpty());
                QVERIFY(!child[QStringLiteral("type")].toString().isEmpty());
                sum += child[QStringLiteral("stationcount")].toInteger();
                checkRegion(cc, child.toObject());
                ++regionsSeen;
            }
            QCOMPARE(sum, total);
        }
        // If the nodes had no children or no "other" stations, the loops above would pass without
        // checking much. These two bounds make sure that both cases really occurred.
        QVERIFY(regionsSeen > 150);
        QVERIFY(otherBuckets > 20);
    }

    void searchMatchesNamesTagsAndPlaces_data()
    {
        // The "query" column must be in lower case, because it is looked up in text that has been
        // lowered. "sameAs" is the same text with other capitals and must find the same stations.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("tag") << QStringLiteral("jazz") << QStringLiteral("JAZZ");
        QTest::newRow("city beyond ASCII") << QStringLiteral("münchen") << QStringLiteral("MÜNCHEN");
        QTest::newRow("name") << QStringLiteral("wavelorn test") << QStringLiteral("Wavelorn Test");
    }

    void searchMatchesNamesTagsAndPlaces()
    {
        QFETCH(QString, query);
        QFETCH(QString, sameAs);
        auto search = [this](const QString &q) {
            // toPercentEncoding() encodes the UTF-8 form, so "ü" is sent as "%C3%BC".
            return all(QStringLiteral("/api/radio/stations/search?q=") + QString::fromLatin1(QUrl::toPercentEncoding(q)));
        };
        const QJsonArray found = search(query);
        // Without this an empty result would pass, since the loop would have nothing to check and
        // two empty lists are equal.
        QVERIFY(!found.isEmpty());
        for (const QJsonValue &s : found) {
            // The fields are joined so that a match in any one of them is enough. On failure the
            // joined text is printed, which shows the station that did not belong.
            const QString text = QStringList{lowerText(s, QStringLiteral("name")), lowerText(s, QStringLiteral("tags")),
                                             lowerText(s, QStringLiteral("city")), lowerText(s, QStringLiteral("region")),
                                             lowerText(s, QStringLiteral("country"))}
                                     .join(QLatin1Char(' '));
            QVERIFY2(text.contains(query), qPrintable(text));
        }
        QCOMPARE(idsOf(search(sameAs)), idsOf(found));
    }

    void searchTreatsWildcardsAsText()
    {
        // "%25" decodes to a single "%". In an SQL LIKE pattern "%" matches any text and "_" any
        // one character, so an unescaped search would return nearly everything. The empty result
        // also relies on no station containing these characters in its searched text.
        QVERIFY(jsonArray(service().get(QStringLiteral("/api/radio/stations/search?q=%25"))).isEmpty());
        QVERIFY(jsonArray(service().get(QStringLiteral("/api/radio/stations/search?q=_"))).isEmpty());
        // Leaving out q and sending it empty must mean the same thing. Thirty stations are enough
        // to compare the order.
        QCOMPARE(idsOf(jsonArray(service().get(QStringLiteral("/api/radio/stations/search?limit=30")))),
                 idsOf(jsonArray(service().get(QStringLiteral("/api/radio/stations/search?q=&limit=30")))));
    }

    void similarStationsShareATag()
    {
        const QJsonObject origin = jsonArray(service().get(QStringLiteral("/api/radio/stations/bytag/jazz?limit=1"))).first().toObject();
        const QString id = origin[QStringLiteral("stationuuid")].toString();
        // Tags are one comma-separated string. Splitting it compares whole tags, so "jazz" does
        // not count as shared with "acid jazz", which a substring search would accept.
        const QStringList tags = origin[QStringLiteral("tags")].toString().split(QLatin1Char(','));
        const QJsonArray similar = jsonArray(service().get(QStringLiteral("/api/radio/stations/%1/similar?limit=50").arg(id)));
        QVERIFY(!similar.isEmpty());
        for (const QJsonValue &s : similar) {
            // A station shares its tags with itself, so the service has to leave it out
            // explicitly.
            QVERIFY(s[QStringLiteral("stationuuid")].toString() != id);
            const QStringList theirs = s[QStringLiteral("tags")].toString().split(QLatin1Char(','));
            QVERIFY(std::any_of(tags.begin(), tags.end(), [&](const QString &t) { return theirs.contains(t); }));
        }
    }

    void oneStationAndItsClicks()
    {
        const QJsonObject listed = jsonArray(service().get(QStringLiteral("/api/radio/stations/bytag/rock?limit=1"))).first().toObject();
        const QString id = listed[QStringLiteral("stationuuid")].toString();
        const QJsonObject before = jsonObject(service().get(QStringLiteral("/api/radio/stations/%1?resolve=false").arg(id)));
        // Compares the complete objects, so the list and the single-station route must give the
        // same keys and values. It has to run before the clicks, which change clickcount.
        QCOMPARE(before, listed);
        for (int i = 0; i < 2; ++i) {
            // The click route says "station" where the others say "stations". The body is empty
            // but present, unlike the missing body of a GET.
            const HttpResponse click = service().send("POST", QStringLiteral("/api/radio/station/%1/click").arg(id), QByteArray());
            QCOMPARE(click.status, 200);
            QCOMPARE(jsonObject(click)[QStringLiteral("ok")].toBool(), true);
        }
        const QJsonObject after = jsonObject(service().get(QStringLiteral("/api/radio/stations/") + id));
        // Compares with the count read earlier and not with a fixed number, so it doesn't matter
        // where the count started.
        QCOMPARE(after[QStringLiteral("clickcount")].toInteger(), before[QStringLiteral("clickcount")].toInteger() + 2);
    }

    void streamDiscoveryFindsTheStreamsBehindAnAddress()
    {
        const Tokens tokens = signIn(service());
        // Returns the raw response, because some calls below expect an error status. The access
        // token goes with each of these requests, as the endpoint answers 401 without one.
        auto discover = [&](const QString &url) {
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("url"), url}}).toJson();
            return service().send("POST", QStringLiteral("/api/radio/discover-stream"), body, bearer(tokens.access));
        };
        // Folds address and type into one string, such as "<address>/surf.mp3 mp3", so a single
        // comparison checks both.
        auto urls = [](const QJsonObject &result) {
            QStringList out;
            for (const QJsonValue &s : result[QStringLiteral("streams")].toArray())
                out << s[QStringLiteral("url")].toString() + QLatin1Char(' ') + s[QStringLiteral("type")].toString();
            return out;
        };
        const QJsonObject melody = jsonObject(service().get(QStringLiteral("/api/radio/stations/de000000-0000-4000-8000-000000000001")));
        // Keeps the first three parts between slashes, which are "http:", an empty one and
        // "host:port". Joined again they give the server's address without its path, so the test
        // needs no fixed port.
        const QString icecast = melody[QStringLiteral("url")].toString().section(QLatin1Char('/'), 0, 2);

        // A web page: its audio element, and the entries of the playlist it links to.
        const QJsonObject page = jsonObject(discover(service().url(QStringLiteral("/demo/")).toString()));
        QVERIFY2(urls(page).contains(icecast + QStringLiteral("/melody.mp3 mp3")), qPrintable(urls(page).join(QLatin1Char('\n'))));
        QVERIFY(urls(page).contains(icecast + QStringLiteral("/chimes.ogg ogg")));
        QCOMPARE(page[QStringLiteral("metadata")][QStringLiteral("name")].toString(), QStringLiteral("Wavelorn Demo Radio"));
        QVERIFY(page[QStringLiteral("metadata")][QStringLiteral("favicon")].toString().endsWith(QLatin1String("/demo/favicon.svg")));

        // A playlist is replaced by what it lists.
        QCOMPARE(urls(jsonObject(discover(service().url(QStringLiteral("/streams/surf.pls")).toString()))),
                 QStringList{icecast + QStringLiteral("/surf.mp3 mp3")});

        // A catalogue station's own homepage gives its stream and name.
        const QJsonArray jazz = jsonArray(service().get(QStringLiteral("/api/radio/stations/bytag/jazz?limit=50")));
        // Not every station need have both addresses, so the first one among the 50 that does is
        // used. The check after it keeps the end iterator from being dereferenced.
        const auto withHomepage = std::find_if(jazz.begin(), jazz.end(), [](const QJsonValue &s) {
            return !s[QStringLiteral("homepage")].toString().isEmpty() && !s[QStringLiteral("url_resolved")].toString().isEmpty();
        });
        QVERIFY(withHomepage != jazz.end());
        const QJsonObject known = jsonObject(discover((*withHomepage)[QStringLiteral("homepage")].toString()));
        QCOMPARE(known[QStringLiteral("metadata")][QStringLiteral("name")].toString(), (*withHomepage)[QStringLiteral("name")].toString());
        QCOMPARE(known[QStringLiteral("streams")][0][QStringLiteral("url")].toString(),
                 (*withHomepage)[QStringLiteral("url_resolved")].toString());

        // Nothing listens at the refused test station's address.
        const QString refused = jsonObject(service().get(QStringLiteral("/api/radio/stations/de000000-0000-4000-8000-0000000000f2")))
                                    [QStringLiteral("url")].toString();
        // Uses the host and port of the refused station with a different path, so the address is
        // not the one the catalogue lists. A failed connection is reported as 502, while an
        // address with an unsupported scheme, as in the next check, is the caller's error and gets
        // 400.
        const HttpResponse unreachable = discover(refused.section(QLatin1Char('/'), 0, 2) + QStringLiteral("/elsewhere"));
        QCOMPARE(unreachable.status, 502);
        QVERIFY(!jsonObject(unreachable)[QStringLiteral("error")].toString().isEmpty());
        QCOMPARE(discover(QStringLiteral("ftp://127.0.0.1/x")).status, 400);

        // Sent without discover(), which would add the token. The body is well formed, so only the
        // missing sign-in can be the reason for the refusal.
        const HttpResponse anonymous = service().send("POST", QStringLiteral("/api/radio/discover-stream"),
                                                      QByteArray("{\"url\": \"http://127.0.0.1/\"}"));
        QCOMPARE(anonymous.status, 401);
        QVERIFY(anonymous.headers.value("WWW-Authenticate").value_or(QByteArray()).startsWith("Bearer"));
    }

    void badInputGetsAJsonError_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // True for the rows that post to discover-stream, since without a token they would get 401
        // before their body could decide the status.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        // Two lengths for two limits: 300 characters make the search text too long and give 400,
        // while 9000 make the whole request target too long and give 414.
        const QString longText = QString(300, QLatin1Char('x'));
        const QString huge = QString(9000, QLatin1Char('x'));
        // Qt Test checks the type of each value against its column, and a bare string literal is
        // stored as a QString. The QByteArray variables keep the rows matching the "method"
        // column.
        const QByteArray get = "GET";
        const QByteArray post = "POST";
        QTest::newRow("unknown path") << get << QStringLiteral("/api/radio/nothing") << QByteArray() << false << 404;
        QTest::newRow("unknown root") << get << QStringLiteral("/favicon.ico") << QByteArray() << false << 404;
        QTest::newRow("wrong method") << QByteArray("DELETE") << QStringLiteral("/api/radio/countries") << QByteArray() << false << 405;
        QTest::newRow("limit not a number") << get << QStringLiteral("/api/radio/stations/bytag/jazz?limit=ten") << QByteArray() << false << 400;
        QTest::newRow("negative offset") << get << QStringLiteral("/api/radio/stations/bytag/jazz?offset=-5") << QByteArray() << false << 400;
        // The number does not fit in 64 bits, so it must be refused and not wrapped or cut down to
        // a usable limit.
        QTest::newRow("overflowing limit") << get << QStringLiteral("/api/radio/stations/bytag/jazz?limit=99999999999999999999999")
                                           << QByteArray() << false << 400;
        QTest::newRow("long query") << get << QStringLiteral("/api/radio/stations/search?q=") + longText << QByteArray() << false << 400;
        QTest::newRow("huge target") << get << QStringLiteral("/api/radio/stations/search?q=") + huge << QByteArray() << false << 414;
        QTest::newRow("long path") << get << QStringLiteral("/api/radio/stations/bytag/") + QString(3000, QLatin1Char('t'))
                                   << QByteArray() << false << 414;
        QTest::newRow("broken escape") << get << QStringLiteral("/api/radio/stations/bytag/%zz") << QByteArray() << false << 400;
        QTest::newRow("three-letter country") << get << QStringLiteral("/api/radio/stations/byplace?cc=DEU") << QByteArray() << false << 400;
        QTest::newRow("no country") << get << QStringLiteral("/api/radio/stations/byplace?region=DE-BY") << QByteArray() << false << 400;
        QTest::newRow("region name") << get << QStringLiteral("/api/radio/stations/byplace?cc=DE&region=Bavaria") << QByteArray() << false << 400;
        // The region is well formed but belongs to another country, which is bad input and gives
        // 400. The next row's country is well formed but unknown, which gives 404.
        QTest::newRow("foreign region") << get << QStringLiteral("/api/radio/places/DE/FR-IDF") << QByteArray() << false << 400;
        QTest::newRow("unknown country") << get << QStringLiteral("/api/radio/places/ZZ") << QByteArray() << false << 404;
        QTest::newRow("top zero") << get << QStringLiteral("/api/radio/stations/topvote/0") << QByteArray() << false << 400;
        QTest::newRow("top text") << get << QStringLiteral("/api/radio/stations/topvote/fifty") << QByteArray() << false << 400;
        QTest::newRow("unknown station") << get << QStringLiteral("/api/radio/stations/0000") << QByteArray() << false << 404;
        // The id decodes to "a b", which can't be an id at all, so it gets 400. The "0000" of the
        // row before is acceptable as an id but names no station, so it gets 404.
        QTest::newRow("malformed station id") << get << QStringLiteral("/api/radio/stations/a%20b") << QByteArray() << false << 400;
        QTest::newRow("click on nothing") << post << QStringLiteral("/api/radio/station/0000/click") << QByteArray() << false << 404;
        QTest::newRow("malformed JSON") << post << QStringLiteral("/api/radio/discover-stream") << QByteArray("{\"url\": ") << true << 400;
        QTest::newRow("JSON array") << post << QStringLiteral("/api/radio/discover-stream") << QByteArray("[1, 2]") << true << 400;
        QTest::newRow("url of wrong type") << post << QStringLiteral("/api/radio/discover-stream") << QByteArray("{\"url\": 5}") << true << 400;
        // 2 << 20 is 2,097,152 bytes. The content isn't JSON either, so 413 shows that the size is
        // judged before the parsing.
        QTest::newRow("huge body") << post << QStringLiteral("/api/radio/discover-stream") << QByteArray(2 << 20, 'x') << true << 413;
        QTest::newRow("malformed registration") << post << QStringLiteral("/api/register-oidc") << QByteArray("{{") << true << 400;
    }

    void badInputGetsAJsonError()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        const HttpHeaders headers = signedIn ? bearer(signIn(service()).access) : HttpHeaders{};
        // A GET is sent with no body at all, while the other methods send theirs even when it is
        // empty.
        const HttpResponse r = service().send(method, path, method == "GET" ? std::nullopt : std::optional<QByteArray>(body), headers);
        QCOMPARE(r.status, status);
        QVERIFY2(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty(), r.body.constData());
        // A 405 reply has to name the methods the route does accept. The only such row asks for
        // the countries list, which allows GET.
        if (status == 405)
            QCOMPARE(r.headers.value("Allow"), std::optional<QByteArray>("GET"));
        // Asked after each row, so input that brings the service down is reported at the row that
        // caused it and not at a later one.
        QCOMPARE(service().get(QStringLiteral("/api/radio/stations/topvote/1")).status, 200);
    }

    void configDocumentIsReadFromItsFileOnEveryRequest()
    {
        const HttpHeaders app{{"X-App-Version", "1.2.3"}, {"X-App-Platform", "macos"}};
        const HttpResponse first = service().get(QStringLiteral("/api/config"), app);
        QCOMPARE(first.status, 200);
        QCOMPARE(jsonObject(first)[QStringLiteral("ttlSeconds")].toInt(), 600);
        // The default of true is returned when the flag is missing, so only an explicit false in
        // the document passes.
        QCOMPARE(jsonObject(first)[QStringLiteral("flags")][QStringLiteral("podcasts")].toBool(true), false);
        // The service's output may reach the test a little later than its response, so the check
        // is repeated for a while before it fails.
        QTRY_VERIFY(service().log().contains(QLatin1String("GET /api/config 200 app=1.2.3/macos")));

        // The previous document allowed 600 seconds, yet the new value must show at once:
        // ttlSeconds is passed on to the client and does not delay the service's own reading.
        writeConfig(R"({"schemaVersion": 1, "ttlSeconds": 120})");
        QCOMPARE(jsonObject(service().get(QStringLiteral("/api/config")))[QStringLiteral("ttlSeconds")].toInt(), 120);

        // The file stays broken after this test. A later test that reads the config from the
        // shared service has to write a valid one first.
        writeConfig("{ not json");
        const HttpResponse broken = service().get(QStringLiteral("/api/config"));
        QCOMPARE(broken.status, 500);
        QVERIFY(!jsonObject(broken)[QStringLiteral("error")].toString().isEmpty());
    }

    void theShippedConfigDocumentIsValid()
    {
        // A second service started without --config, so it answers with its default document and
        // is not affected by the file the test above left broken.
        DevService plain({QStringLiteral("--no-icecast")});
        QVERIFY(plain.start());
        const QJsonObject config = jsonObject(plain.get(QStringLiteral("/api/config")));
        QCOMPARE(config[QStringLiteral("schemaVersion")].toInt(), 1);
        for (const QString &key : {QStringLiteral("flags"), QStringLiteral("copy"), QStringLiteral("theme"),
                                   QStringLiteral("nav"), QStringLiteral("version")})
            QVERIFY2(config[key].isObject(), qPrintable(key));
        static const QRegularExpression versionText(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
        QVERIFY(versionText.match(config[QStringLiteral("version")][QStringLiteral("minimum")].toString()).hasMatch());
        QCOMPARE(plain.stop(), 0);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDevServiceCatalogue)
#include "tst_devservice_catalogue.moc"
