/*
 * Checks the administrator's side of the devservice over real HTTP: who may use the admin routes,
 * station overrides and merges, promotion of listeners' stations, the served configuration
 * document and the overview's counts. One service is started before the first test and shared by
 * all of them, so a change made through an admin route is then looked for in the public lists, the
 * single-station route or the inspector. Qt Test runs the slots in the order they are declared,
 * and some depend on it: the configuration must still be the one from the file when its first test
 * reads it, and the overview's counts hold only if the earlier tests have removed their overrides
 * and promotions.
 */
#include "admin_fixture.h"

#include "scripted_http_peer.h"

#include <QTest>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

using Reply = ScriptedHttpPeer::Reply;

// Builds the path by plain joining, with no encoding, so callers pass text that is already
// percent-encoded. The id may also be the name of an admin list, such as overrides or
// search?q=demo, since those lie under the same prefix.
QString stationsPath(const QString &id, const QString &tail = QString())
{
    return QStringLiteral("/api/admin/stations/") + id + tail;
}

const QString kNoBody = QStringLiteral("-");

} // namespace

// The tests that edit or probe catalogue stations take different indexes of the US list (0 to 6),
// so an override left by a failed test does not land on another test's station. A new test should
// take an unused index and clear what it sets.
class TestDevServiceAdminCatalogue : public QObject
{
    Q_OBJECT

    AdminService m_admin;
    ScriptedHttpPeer m_peer; // a listener's stream
    QString m_configPath;
    // Holds the configuration file for the whole run. Members are destroyed in reverse order, so
    // this folder goes before m_admin, by which time cleanupTestCase has stopped the service.
    QTemporaryDir m_configDir;

    // Reads the public list anew on each call, so the index counts only stations listed at that
    // moment: while station 2 is hidden or merged, index 3 gives what was at 4 before. Take the
    // stations a test needs before changing any. An index past the end gives an empty object.
    QJsonObject station(int index, const QString &country = QStringLiteral("US"))
    {
        return m_admin.publicList(QStringLiteral("/api/radio/stations/bycountry/") + country).at(index).toObject();
    }

    QJsonObject inspector(const QString &id) { return m_admin.ok("GET", stationsPath(id)).toObject(); }

    // The record replaces the station's whole override and is not merged into the stored one:
    // fields left out of it are dropped.
    QJsonObject putOverride(const QString &id, const QJsonObject &record, int expected = 200)
    {
        return m_admin.ok("PUT", stationsPath(id, QStringLiteral("/override")), record, expected).toObject();
    }

    // Every public list and search a station can show up in.
    QStringList whereListed(const QJsonObject &s)
    {
        const QString id = s[QStringLiteral("stationuuid")].toString();
        // The first of the comma-separated tags: "jazz,blues" gives "jazz". It comes from the
        // object passed in, as do the name and country, so after an override the lists are still
        // asked by the values the caller holds.
        const QString tag = s[QStringLiteral("tags")].toString().section(QLatin1Char(','), 0, 0);
        QStringList found;
        // The limit of 1000 keeps a station from being missed merely because it falls on a later
        // page. The top list takes its limit in the path, and with more than 3000 stations in the
        // catalogue it need not hold every one.
        const QList<std::pair<QString, QString>> lists{
            {QStringLiteral("country"), QStringLiteral("/api/radio/stations/bycountry/") + s[QStringLiteral("countrycode")].toString() + QStringLiteral("?limit=1000")},
            {QStringLiteral("tag"), QStringLiteral("/api/radio/stations/bytag/") + tag + QStringLiteral("?limit=1000")},
            {QStringLiteral("place"), QStringLiteral("/api/radio/stations/byplace?limit=1000&cc=") + s[QStringLiteral("countrycode")].toString()},
            {QStringLiteral("search"), QStringLiteral("/api/radio/stations/search?limit=1000&q=") + QString::fromLatin1(QUrl::toPercentEncoding(s[QStringLiteral("name")].toString()))},
            {QStringLiteral("top"), QStringLiteral("/api/radio/stations/topvote/1000")}};
        // The names are added in the order of the table above, so results from before and after a
        // change can be compared as whole lists.
        for (const auto &[name, path] : lists)
            if (m_admin.publicIds(path).contains(id))
                found << name;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The peer has to be up before its address is asked for. Only /live.mp3 gets a route; the
        // promotion test also uses /gone.mp3, which has none, and counts on the 404 that follows.
        QVERIFY(m_peer.start());
        m_peer.route("GET", QStringLiteral("/live.mp3"), [](const auto &) {
            // The body is 4096 letters and no real MP3, so the probe has to accept the stream by
            // its status and headers rather than by decoding audio.
            Reply reply = Reply::text(200, QByteArray(4096, 'a'), "audio/mpeg");
            reply.headers.set("icy-name", "Bo's Kitchen Radio");
            reply.headers.set("icy-br", "96");
            return reply;
        });
        m_configPath = m_configDir.filePath(QStringLiteral("config.json"));
        QFile file(m_configPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"schemaVersion\": 1, \"copy\": {\"about.tagline\": \"From the file\"}}");
        // Closing flushes the file, so the document is complete on disk before the service is
        // started with its path.
        file.close();
        QVERIFY(m_admin.start({QStringLiteral("--config"), m_configPath}));
    }

    void cleanupTestCase()
    {
        // Stopping the service here rather than leaving it to a destructor makes its exit code
        // part of the result: anything but 0 fails the run.
        QCOMPARE(m_admin.stop(), 0);
    }

    void everyAdminRouteNeedsTheRole_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        const QString id = QStringLiteral("de000000-0000-4000-8000-000000000001");
        const QList<std::pair<QByteArray, QString>> routes{
            {"GET", QStringLiteral("/api/admin/me")},
            {"GET", QStringLiteral("/api/admin/overview")},
            {"GET", QStringLiteral("/api/admin/config")},
            {"PUT", QStringLiteral("/api/admin/config")},
            {"GET", QStringLiteral("/api/admin/candidates?status=all")},
            {"GET", QStringLiteral("/api/admin/candidates/stats")},
            {"GET", QStringLiteral("/api/admin/candidates/10005/log")},
            {"POST", QStringLiteral("/api/admin/candidates/10005/reject")},
            {"POST", QStringLiteral("/api/admin/candidates/10005/resolve")},
            {"PUT", QStringLiteral("/api/admin/candidates/10005/website")},
            {"PUT", QStringLiteral("/api/admin/candidates/10005/stream")},
            {"POST", QStringLiteral("/api/admin/candidates/10005/promote")},
            {"POST", QStringLiteral("/api/admin/candidates/bulk")},
            {"GET", QStringLiteral("/api/admin/dups")},
            {"GET", QStringLiteral("/api/admin/dups/stats")},
            {"GET", QStringLiteral("/api/admin/dups/1/members")},
            {"POST", QStringLiteral("/api/admin/dups/1/confirm")},
            {"POST", QStringLiteral("/api/admin/dups/1/reject")},
            {"POST", QStringLiteral("/api/admin/dups/1/undo")},
            {"POST", stationsPath(id, QStringLiteral("/adopt"))},
            {"GET", stationsPath(QStringLiteral("overrides"))},
            {"GET", stationsPath(QStringLiteral("search?q=demo"))},
            {"GET", stationsPath(id)},
            {"PUT", stationsPath(id, QStringLiteral("/override"))},
            {"DELETE", stationsPath(id, QStringLiteral("/override"))},
            {"POST", stationsPath(id, QStringLiteral("/promote"))},
            {"DELETE", stationsPath(id, QStringLiteral("/promote"))},
        };
        // Method and path together name the row, as in "GET /api/admin/me", which keeps rows apart
        // where several methods share a path.
        for (const auto &[method, path] : routes)
            QTest::addRow("%s %s", method.constData(), qPrintable(path)) << method << path;
    }

    void everyAdminRouteNeedsTheRole()
    {
        // Each route is tried with no token, an unknown token and a listener's valid token. A
        // route that looked at the id or the empty body first and answered 404 or 400 would fail
        // its row, so the role has to be checked before either.
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const std::optional<QJsonValue> body = method == "GET" || method == "DELETE" ? std::nullopt : std::optional<QJsonValue>(QJsonObject());
        // The empty token is passed explicitly because a call without this argument goes out as
        // the administrator. 401 means the caller is not known; the 403 below means a known caller
        // who lacks the role.
        QCOMPARE(m_admin.call(method, path, body, QByteArray()).status, 401);
        QCOMPARE(m_admin.call(method, path, body, "not-a-token").status, 401);
        const HttpResponse listener = m_admin.call(method, path, body, m_admin.listener());
        QCOMPARE(listener.status, 403);
        QVERIFY(!jsonObject(listener)[QStringLiteral("error")].toString().isEmpty());
    }

    void theAdministratorIsKnown()
    {
        const QJsonObject me = m_admin.ok("GET", QStringLiteral("/api/admin/me")).toObject();
        QCOMPARE(me[QStringLiteral("username")].toString(), QStringLiteral("dev"));
        QCOMPARE(me[QStringLiteral("admin")].toBool(), true);
    }

    void anOverrideShowsInTheCatalogueAtOnceAndClearingRestoresIt()
    {
        const QJsonObject original = station(0);
        const QString id = original[QStringLiteral("stationuuid")].toString();
        const QString firstTag = original[QStringLiteral("tags")].toString().section(QLatin1Char(','), 0, 0);
        // The station has to be in all five lists at the start, otherwise its absence after hiding
        // would prove little.
        QCOMPARE(whereListed(original).size(), 5);

        // The padded values check the clean-up on saving: "  Curated Wave  " must come back as
        // "Curated Wave", and the tag " Curated " as "curated", trimmed and in lower case.
        const QJsonObject saved = putOverride(id, {{QStringLiteral("name"), QStringLiteral("  Curated Wave  ")},
                                                   {QStringLiteral("url"), QStringLiteral("https://curated.example/live.mp3")},
                                                   {QStringLiteral("tags_add"), QJsonArray{QStringLiteral(" Curated ")}},
                                                   {QStringLiteral("tags_remove"), QJsonArray{firstTag}},
                                                   {QStringLiteral("notes"), QStringLiteral("renamed upstream")}});
        // The answer carries both views: raw keeps the catalogue's own values and effective is
        // what listeners get once the override is applied.
        QCOMPARE(saved[QStringLiteral("raw")][QStringLiteral("name")], original[QStringLiteral("name")]);
        QCOMPARE(saved[QStringLiteral("effective")][QStringLiteral("name")].toString(), QStringLiteral("Curated Wave"));
        QVERIFY(saved[QStringLiteral("effective")][QStringLiteral("tags_arr")].toArray().contains(QStringLiteral("curated")));
        QCOMPARE(saved[QStringLiteral("override")][QStringLiteral("notes")].toString(), QStringLiteral("renamed upstream"));

        const QJsonObject shown = jsonObject(m_admin.service().get(QStringLiteral("/api/radio/stations/") + id));
        QCOMPARE(shown[QStringLiteral("name")].toString(), QStringLiteral("Curated Wave"));
        QCOMPARE(shown[QStringLiteral("url")].toString(), QStringLiteral("https://curated.example/live.mp3"));
        QVERIFY(m_admin.publicIds(QStringLiteral("/api/radio/stations/bytag/curated")).contains(id));
        // Removing a tag has to take the station out of that tag's list as well as out of its
        // tags, just as the added tag put it into a new one above.
        QVERIFY(!m_admin.publicIds(QStringLiteral("/api/radio/stations/bytag/") + firstTag + QStringLiteral("?limit=1000")).contains(id));
        QVERIFY(m_admin.publicIds(QStringLiteral("/api/radio/stations/search?q=curated%20wave")).contains(id));

        // This drops the name and tag changes along with the rest of the first record, so the
        // original search text and tag would find the station again. That the lists stay empty is
        // therefore due to hidden alone.
        putOverride(id, {{QStringLiteral("hidden"), true}});
        QCOMPARE(whereListed(original), QStringList());
        QCOMPARE(m_admin.service().get(QStringLiteral("/api/radio/stations/") + id).status, 200); // kept, not listed
        QCOMPARE(inspector(id)[QStringLiteral("effective")][QStringLiteral("listed")].toBool(), false);

        const QJsonObject cleared = m_admin.ok("DELETE", stationsPath(id, QStringLiteral("/override"))).toObject();
        QVERIFY(!cleared.contains(QStringLiteral("override")));
        // The objects are compared whole, so a single field left over from the override fails the
        // test. It also requires the single-station route to give the same fields as the country
        // list the original was read from.
        QCOMPARE(jsonObject(m_admin.service().get(QStringLiteral("/api/radio/stations/") + id)), original);
        QCOMPARE(whereListed(original).size(), 5);
    }

    void anEmptyOverrideClearsIt()
    {
        const QString id = station(1)[QStringLiteral("stationuuid")].toString();
        putOverride(id, {{QStringLiteral("notes"), QStringLiteral("look again")}});
        // A name of blanks only, an empty tag list and hidden set to false each count as nothing
        // set. As the record replaces the old one, the earlier notes go too, nothing remains, and
        // the override itself is removed.
        const QJsonObject emptied = putOverride(id, {{QStringLiteral("name"), QStringLiteral("   ")},
                                                     {QStringLiteral("tags_add"), QJsonArray{}},
                                                     {QStringLiteral("hidden"), false}});
        QVERIFY(!emptied.contains(QStringLiteral("override")));
    }

    void aMergedStationAnswersAsItsCanonical()
    {
        // Both stations are read before the merge, because merging takes the first out of the list
        // and would shift the index of the second.
        const QJsonObject loser = station(2);
        const QJsonObject canonical = station(3);
        const QString id = loser[QStringLiteral("stationuuid")].toString();
        const QString target = canonical[QStringLiteral("stationuuid")].toString();
        // What is listed now is the measure for the end of the test. Not every list has to hold
        // this station, but the search must, so that the empty result after the merge means
        // something.
        const QStringList listed = whereListed(loser);
        QVERIFY(listed.contains(QStringLiteral("search")));
        putOverride(id, {{QStringLiteral("merged_into"), target}});
        // The merged id still answers, with the canonical station's record instead of its own, so
        // a client that kept the old id goes on working.
        QCOMPARE(jsonObject(m_admin.service().get(QStringLiteral("/api/radio/stations/") + id))[QStringLiteral("stationuuid")].toString(), target);
        QCOMPARE(whereListed(loser), QStringList());
        QCOMPARE(inspector(target)[QStringLiteral("merged_duplicates")].toArray(), QJsonArray{id});
        const QJsonArray merged = m_admin.ok("GET", stationsPath(QStringLiteral("merged"))).toArray();
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged[0][QStringLiteral("canonical_name")], canonical[QStringLiteral("name")]);

        // The other way round would make a cycle.
        const HttpResponse cycle = m_admin.call("PUT", stationsPath(target, QStringLiteral("/override")),
                                                QJsonObject{{QStringLiteral("merged_into"), id}});
        // 409 rather than 400, because the record is well formed and clashes only with the merge
        // already stored. A station merged into itself is wrong on its own and gets 400 in the
        // table of bad overrides.
        QCOMPARE(cycle.status, 409);
        QVERIFY(jsonObject(cycle)[QStringLiteral("error")].toString().contains(QStringLiteral("cycle")));
        // Besides restoring the lists, this removes the only merge, which would otherwise count as
        // an unlisted station in the overview test.
        m_admin.ok("DELETE", stationsPath(id, QStringLiteral("/override")));
        QCOMPARE(whereListed(loser), listed);
    }

    // An empty target means the test's own station. The named column is a piece of text the error
    // must contain, usually the field at fault.
    void badOverridesAreRefused_data()
    {
        QTest::addColumn<QString>("target"); // "self" for the station itself, else a station id
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("named");
        QTest::newRow("a number for a name") << QString() << QByteArray("{\"name\": 7}") << 400 << "name";
        QTest::newRow("an ftp stream") << QString() << QByteArray("{\"url\": \"ftp://x.example/a.mp3\"}") << 400 << "url";
        QTest::newRow("a three-letter country") << QString() << QByteArray("{\"countrycode\": \"FRA\"}") << 400 << "countrycode";
        // The longitude is valid here, so only the latitude of 91, past the pole at 90, can be the
        // cause. In the next row the latitude is fine and the error must name geo_long, the half
        // that is missing.
        QTest::newRow("a latitude off the globe") << QString() << QByteArray("{\"geo_lat\": 91, \"geo_long\": 2}") << 400 << "geo_lat";
        QTest::newRow("half a position") << QString() << QByteArray("{\"geo_lat\": 48.8}") << 400 << "geo_long";
        QTest::newRow("a tag with a comma") << QString() << QByteArray("{\"tags_add\": [\"jazz,blues\"]}") << 400 << "tags_add";
        QTest::newRow("hidden as a text") << QString() << QByteArray("{\"hidden\": \"yes\"}") << 400 << "hidden";
        QTest::newRow("merged into itself") << QString() << QByteArray("{\"merged_into\": \"self\"}") << 400 << "itself";
        QTest::newRow("merged into nothing") << QString() << QByteArray("{\"merged_into\": \"no-such-station\"}") << 400 << "merged_into";
        QTest::newRow("not an object") << QString() << QByteArray("[1]") << 400 << "";
        // The body is valid in the last two rows, so the refusal comes from the id: 404 for one
        // that is well formed but unknown, 400 for one that cannot be an id at all.
        QTest::newRow("an unknown station") << QStringLiteral("no-such-station") << QByteArray("{}") << 404 << "";
        QTest::newRow("a malformed id") << QStringLiteral("bad%20id") << QByteArray("{}") << 400 << "";
    }

    void badOverridesAreRefused()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, named);
        const QString self = station(4)[QStringLiteral("stationuuid")].toString();
        const QString id = target.isEmpty() ? self : target;
        // The station's id is known only once the service runs, so the table holds a placeholder.
        // The quotes are part of the search, so only a complete JSON string "self" is replaced.
        body.replace("\"self\"", '"' + self.toLatin1() + '"');
        // Sent as raw bytes through the service instead of the JSON helper, so that the body
        // arrives exactly as the table has it.
        const HttpResponse r = m_admin.service().send("PUT", stationsPath(id, QStringLiteral("/override")), body, bearer(m_admin.admin()));
        QCOMPARE(r.status, status);
        QVERIFY2(jsonObject(r)[QStringLiteral("error")].toString().contains(named), r.body.constData());
        // A refused record must leave nothing behind, not even the fields that were valid.
        QVERIFY(!inspector(self).contains(QStringLiteral("override")));
    }

    void editorialListsAndSearchFindStationsListedOrNot()
    {
        const QJsonObject s = station(5);
        const QString id = s[QStringLiteral("stationuuid")].toString();
        putOverride(id, {{QStringLiteral("hidden"), true}, {QStringLiteral("notes"), QStringLiteral("junk")}});
        const QJsonArray overrides = m_admin.ok("GET", stationsPath(QStringLiteral("overrides"))).toArray();
        QCOMPARE(overrides[0][QStringLiteral("stationuuid")].toString(), id); // newest change first
        QCOMPARE(overrides[0][QStringLiteral("notes")].toString(), QStringLiteral("junk"));
        QCOMPARE(overrides[0][QStringLiteral("listed")].toBool(), false);
        QVERIFY(idsOf(m_admin.ok("GET", stationsPath(QStringLiteral("hidden"))).toArray()).contains(id));

        // Names may hold spaces, ampersands or other characters with a meaning in a query, so the
        // name is encoded before it is joined to the path.
        const QString q = QString::fromLatin1(QUrl::toPercentEncoding(s[QStringLiteral("name")].toString()));
        const QJsonArray found = m_admin.ok("GET", stationsPath(QStringLiteral("search?q=") + q)).toArray();
        QVERIFY(idsOf(found).contains(id));
        // One character is too short a search and is refused, while two are accepted.
        QCOMPARE(m_admin.call("GET", stationsPath(QStringLiteral("search?q=x"))).status, 400);
        QCOMPARE(m_admin.call("GET", stationsPath(QStringLiteral("search?q=%25%25"))).status, 200);
        // The query is two percent signs. Taken as wildcards, as in an SQL LIKE pattern, they
        // would match every station; finding none shows they are matched as plain characters.
        QCOMPARE(m_admin.ok("GET", stationsPath(QStringLiteral("search?q=%25%25"))).toArray().size(), 0);
        m_admin.ok("DELETE", stationsPath(id, QStringLiteral("/override")));
        QVERIFY(!idsOf(m_admin.ok("GET", stationsPath(QStringLiteral("hidden"))).toArray()).contains(id));
    }

    void aListenersStationIsPromotedProbedAndUnpromoted()
    {
        const QString live = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString dead = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The listener saves two stations of their own, alike but for the stream: one that the
        // peer serves and one that it answers with 404.
        for (const auto &[id, path] : {std::pair{live, QStringLiteral("/live.mp3")}, std::pair{dead, QStringLiteral("/gone.mp3")}}) {
            const QJsonObject own{{QStringLiteral("name"), QStringLiteral("Bo's Kitchen ") + path},
                                  {QStringLiteral("url"), m_peer.url(path).toString()},
                                  {QStringLiteral("tags"), QStringLiteral("kitchen")}};
            QCOMPARE(m_admin.call("PUT", QStringLiteral("/api/my-stations/") + id, own, m_admin.listener()).status, 200);
        }
        QVERIFY(idsOf(m_admin.ok("GET", stationsPath(QStringLiteral("promotable"))).toArray()).contains(live));

        // Promotion probes the stream within the same request, so the answer already holds the
        // probe's result and whether the station is listed.
        const QJsonObject promoted = m_admin.ok("POST", stationsPath(live, QStringLiteral("/promote")), QJsonObject()).toObject();
        QCOMPARE(promoted[QStringLiteral("probe")][QStringLiteral("status")].toString(), QStringLiteral("ok"));
        QCOMPARE(promoted[QStringLiteral("listed")].toBool(), true);
        QCOMPARE(promoted[QStringLiteral("station")][QStringLiteral("source")].toString(), QStringLiteral("local"));
        QVERIFY(m_admin.publicIds(QStringLiteral("/api/radio/stations/bytag/kitchen")).contains(live));
        QVERIFY(!idsOf(m_admin.ok("GET", stationsPath(QStringLiteral("promotable"))).toArray()).contains(live));
        const QJsonArray promotedList = m_admin.ok("GET", stationsPath(QStringLiteral("promoted"))).toArray();
        // The list can be compared exactly because the second station is promoted only further
        // down and no other test promotes any.
        QCOMPARE(idsOf(promotedList), QStringList{live});
        QVERIFY(!promotedList[0][QStringLiteral("user_id")].toString().isEmpty());
        // The catalogue entry takes over the id of the listener's station, so promoted_to equals
        // the id itself.
        QCOMPARE(inspector(live)[QStringLiteral("my_station")][QStringLiteral("promoted_to")].toString(), live);
        QCOMPARE(m_admin.call("POST", stationsPath(live, QStringLiteral("/promote")), QJsonObject()).status, 409);

        // A stream that does not answer is promoted unlisted, with the probe saying why.
        const QJsonObject failed = m_admin.ok("POST", stationsPath(dead, QStringLiteral("/promote")), QJsonObject()).toObject();
        QCOMPARE(failed[QStringLiteral("probe")][QStringLiteral("status")].toString(), QStringLiteral("http_error"));
        QCOMPARE(failed[QStringLiteral("listed")].toBool(), false);
        QVERIFY(!m_admin.publicIds(QStringLiteral("/api/radio/stations/bytag/kitchen")).contains(dead));
        // The status stored in the station's health is the peer's own 404 for the path without a
        // route.
        QCOMPARE(inspector(dead)[QStringLiteral("health")][QStringLiteral("http_status")].toInt(), 404);

        // Both promotions are undone, the unlisted one too: a station left behind would upset the
        // listed and unlisted counts in the overview test.
        for (const QString &id : {live, dead})
            m_admin.ok("DELETE", stationsPath(id, QStringLiteral("/promote")), std::nullopt, 204);
        // Undoing a promotion removes the catalogue entry, hence 404, whereas a hidden station
        // still answers 200. The listener's own station is untouched and can be promoted again.
        QCOMPARE(m_admin.service().get(QStringLiteral("/api/radio/stations/") + live).status, 404);
        QVERIFY(idsOf(m_admin.ok("GET", stationsPath(QStringLiteral("promotable"))).toArray()).contains(live));
        QCOMPARE(m_admin.call("DELETE", stationsPath(live, QStringLiteral("/promote"))).status, 404);
        QCOMPARE(m_admin.call("POST", stationsPath(QStringLiteral("no-listener-has-it"), QStringLiteral("/promote")), QJsonObject()).status, 404);
    }

    void theSavedConfigurationIsServed()
    {
        // Until something is saved, the document comes from the file given at the start and has no
        // meta. This holds only while no earlier test has saved a configuration.
        const QJsonObject before = m_admin.ok("GET", QStringLiteral("/api/admin/config")).toObject();
        QCOMPARE(before[QStringLiteral("doc")][QStringLiteral("copy")][QStringLiteral("about.tagline")].toString(), QStringLiteral("From the file"));
        QVERIFY(!before.contains(QStringLiteral("meta")));

        const QJsonObject doc{{QStringLiteral("schemaVersion"), 1},
                              {QStringLiteral("copy"), QJsonObject{{QStringLiteral("about.tagline"), QStringLiteral("Saved by an admin")}}},
                              {QStringLiteral("overrides"), QJsonArray{}}};
        const QJsonObject saved = m_admin.ok("PUT", QStringLiteral("/api/admin/config"), doc).toObject();
        // The document must come back exactly as sent, with no defaults filled in and no fields
        // dropped.
        QCOMPARE(saved[QStringLiteral("doc")].toObject(), doc);
        QCOMPARE(saved[QStringLiteral("meta")][QStringLiteral("updatedBy")].toString(), QStringLiteral("dev"));
        QVERIFY(!saved[QStringLiteral("meta")][QStringLiteral("updatedAt")].toString().isEmpty());
        // Clients get the bare document; the doc and meta wrapper belongs to the admin route
        // alone.
        QCOMPARE(jsonObject(m_admin.service().get(QStringLiteral("/api/config"))), doc);
    }

    // The reason is text the error must contain, for many rows the dotted path of the field, so an
    // admin can find it in a long document. A list parses but is not an object, while a lone brace
    // does not parse at all, so those two expect different words.
    void aDocumentTheClientsCouldNotReadIsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a list") << QByteArray("[]") << "object";
        QTest::newRow("not JSON") << QByteArray("{") << "JSON";
        QTest::newRow("a newer schema") << QByteArray("{\"schemaVersion\": 2}") << "schemaVersion";
        QTest::newRow("a ttl typed as 2,5") << QByteArray("{\"ttlSeconds\": \"2,5\"}") << "ttlSeconds";
        // The value is in seconds, so 30 is half of the least that is accepted.
        QTest::newRow("a ttl under a minute") << QByteArray("{\"ttlSeconds\": 30}") << "ttlSeconds";
        QTest::newRow("a flag as a text") << QByteArray("{\"flags\": {\"podcasts\": \"no\"}}") << "flags.podcasts";
        QTest::newRow("a copy text as a number") << QByteArray("{\"copy\": {\"about.notice\": 1}}") << "copy.about.notice";
        QTest::newRow("a colour without #") << QByteArray("{\"theme\": {\"tokens\": {\"accent\": \"FFD54F\"}}}") << "theme.tokens.accent";
        QTest::newRow("a radius of 41") << QByteArray("{\"theme\": {\"tokens\": {\"radius\": 41}}}") << "theme.tokens.radius";
        QTest::newRow("a palette colour") << QByteArray("{\"theme\": {\"dark\": {\"ink\": \"#12\"}}}") << "theme.dark.ink";
        QTest::newRow("a tag section without source") << QByteArray("{\"nav\": {\"browseSections\": [{\"kind\": \"tag\"}]}}") << "source";
        QTest::newRow("an unknown section kind") << QByteArray("{\"nav\": {\"browseSections\": [{\"kind\": \"charts\"}]}}") << "kind";
        QTest::newRow("a drawer that is not a list") << QByteArray("{\"nav\": {\"drawer\": \"radio\"}}") << "nav.drawer";
        QTest::newRow("a minimum that is no version") << QByteArray("{\"version\": {\"minimum\": \"1.x\"}}") << "version.minimum";
        QTest::newRow("store links as a list") << QByteArray("{\"version\": {\"storeUrl\": [\"x\"]}}") << "storeUrl";
    }

    void aDocumentTheClientsCouldNotReadIsRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // The served bytes are taken before and compared after, so a refused document may not
        // change what clients get, not even in part.
        const QByteArray served = m_admin.service().get(QStringLiteral("/api/config")).body;
        const HttpResponse r = m_admin.service().send("PUT", QStringLiteral("/api/admin/config"), body, bearer(m_admin.admin()));
        QCOMPARE(r.status, 400);
        QVERIFY2(jsonObject(r)[QStringLiteral("error")].toString().contains(reason), r.body.constData());
        QCOMPARE(m_admin.service().get(QStringLiteral("/api/config")).body, served);
    }

    void aMinimumAboveEveryKnownVersionNeedsForce()
    {
        // The check compares the minimum with the versions clients have sent in X-App-Version. No
        // client of 7.0 or later has asked yet, so 7.0 would lock out every known one and is
        // refused. This step has to come before the request that makes 7.0 known.
        const QJsonObject gate{{QStringLiteral("version"), QJsonObject{{QStringLiteral("minimum"), QStringLiteral("7.0")}}}};
        const HttpResponse refused = m_admin.call("PUT", QStringLiteral("/api/admin/config"), gate);
        QCOMPARE(refused.status, 409);
        QVERIFY(jsonObject(refused)[QStringLiteral("error")].toString().contains(QStringLiteral("would stop at the update screen")));
        QVERIFY(!jsonObject(m_admin.service().get(QStringLiteral("/api/config"))).contains(QStringLiteral("version")));

        // A client of 7.0 has asked for the document: its version is known now.
        QCOMPARE(m_admin.service().get(QStringLiteral("/api/config"), {{"X-App-Version", "7.0"}}).status, 200);
        // A minimum equal to the highest known version is accepted. 7.0.1 is above 7.0 again, so
        // the next save is refused with 409 and goes through only with force=true.
        m_admin.ok("PUT", QStringLiteral("/api/admin/config"), gate);
        const QJsonObject higher{{QStringLiteral("version"), QJsonObject{{QStringLiteral("minimum"), QStringLiteral("7.0.1")}}}};
        QCOMPARE(m_admin.call("PUT", QStringLiteral("/api/admin/config"), higher).status, 409);
        m_admin.ok("PUT", QStringLiteral("/api/admin/config?force=true"), higher);
        QCOMPARE(jsonObject(m_admin.service().get(QStringLiteral("/api/config")))[QStringLiteral("version")][QStringLiteral("minimum")].toString(),
                 QStringLiteral("7.0.1"));
        // Saving replaces the whole document, so this one without a version part lifts the minimum
        // for whatever runs later.
        m_admin.ok("PUT", QStringLiteral("/api/admin/config"), QJsonObject{{QStringLiteral("schemaVersion"), 1}});
    }

    void theOverviewCountsTheTables()
    {
        const QString id = station(6)[QStringLiteral("stationuuid")].toString();
        putOverride(id, {{QStringLiteral("hidden"), true}});
        const QJsonObject overview = m_admin.ok("GET", QStringLiteral("/api/admin/overview")).toObject();
        const QJsonObject catalog = overview[QStringLiteral("catalog")].toObject();
        QVERIFY(catalog[QStringLiteral("total")].toInteger() > 3000);
        // Exactly one station is unlisted, the one hidden above. Any override, merge or unlisted
        // promotion left by an earlier test breaks this count and the list of reasons below.
        QCOMPARE(catalog[QStringLiteral("listed")].toInteger(), catalog[QStringLiteral("total")].toInteger() - 1);
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE(catalog[QStringLiteral("unlisted_by")].toArray(),
                 (QJsonArray{QJsonObject{{QStringLiteral("reason"), QStringLiteral("hidden")}, {QStringLiteral("count"), 1}}}));
        qint64 sources = 0;
        for (const QJsonValue &s : catalog[QStringLiteral("sources")].toArray())
            sources += s[QStringLiteral("total")].toInteger();
        // The sum shows that no station is missing from the sources or counted under two of them.
        QCOMPARE(sources, catalog[QStringLiteral("total")].toInteger());
        QVERIFY(overview[QStringLiteral("overrides")][QStringLiteral("count")].toInteger() >= 1);
        QVERIFY(overview[QStringLiteral("overrides")][QStringLiteral("updated_at")].isString());
        qint64 candidates = 0;
        for (const QJsonValue &s : overview[QStringLiteral("candidates")][QStringLiteral("by_status")].toArray())
            candidates += s[QStringLiteral("count")].toInteger();
        // The number of candidates is fixed by the service's data. The candidate routes called
        // earlier were all refused, so none was added or removed; the sum over the statuses does
        // not depend on how they are spread.
        QCOMPARE(candidates, 300);
        QVERIFY(overview[QStringLiteral("candidates")][QStringLiteral("promoted_24h")].toInteger() > 0);
        QVERIFY(!overview[QStringLiteral("dups")].toArray().isEmpty());
        QVERIFY(overview[QStringLiteral("health")][QStringLiteral("icy")].isObject());
        QVERIFY(overview[QStringLiteral("generated_at")].isString());
        m_admin.ok("DELETE", stationsPath(id, QStringLiteral("/override")));
    }
};

// Creates a QCoreApplication, which the event loops behind the HTTP calls need, without requiring
// a display. The moc output is included below because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestDevServiceAdminCatalogue)
#include "tst_devservice_admin_catalogue.moc"
