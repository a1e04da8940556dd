/*
 * Runs one development service for the whole test and talks to it over HTTP as two listeners,
 * checking how stations of their own are stored, kept apart, refused, limited, persisted and
 * played. Small helpers build JSON bodies, send them with a listener's token and read the list
 * back, so a case compares what a PUT or POST answered with what the list shows afterwards. The
 * service and both tokens are set up before the first case and shared by those that follow.
 * Stations left by one case are still there in the next, so cases look for their own ids or
 * measure the list first.
 */
#include "devservice_harness.h"
#include "stream_checks.h"

#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

// The last block of each id tells the three apart. The cases expect them in the service's
// catalogue, and the melody station also stands for a catalogue entry that listeners may copy but
// not change.
const QString kMelody = QStringLiteral("de000000-0000-4000-8000-000000000001");
const QString kChimes = QStringLiteral("de000000-0000-4000-8000-000000000002");
const QString kUntitled = QStringLiteral("de000000-0000-4000-8000-0000000000f5");

// The id goes into a request path and is compared with the ids in the list, so it is written
// without the braces QUuid adds by default. A random id also keeps a case clear of stations left
// by earlier ones.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The smallest body the cases expect to be accepted: a name and an address. The default address is
// just stored; cases that play a station pass one of their own.
QJsonObject stationBody(const QString &name, const QString &url = QStringLiteral("https://radio.example/live.mp3"))
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("url"), url}};
}

QByteArray encoded(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Keeps the order and any duplicates of the list, which the cases on creation order and on
// repeated PUTs rely on. An entry without an id gives an empty string.
QStringList idsOf(const QJsonArray &stations)
{
    QStringList ids;
    for (const QJsonValue &s : stations)
        ids << s[QStringLiteral("stationuuid")].toString();
    return ids;
}

// Both runs of the service get the same stream and keep-alive settings; the user is the one thing
// that differs, and it decides whom a sign-in yields.
QStringList serviceArguments(const QString &user)
{
    return {QStringLiteral("--user"), user, QStringLiteral("--hls-segment"), QStringLiteral("1"), QStringLiteral("--hls-window"),
            QStringLiteral("6"), QStringLiteral("--keepalive-timeout"), QStringLiteral("5")};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, once per row where a slot has a
// matching _data function. The order matters here: the account case comes last because it empties
// Bo's list and replaces his token.
class TestDevServiceMyStations : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevService> m_service;
    QByteArray m_ada; // the listener of most cases
    QByteArray m_bo;  // another listener, signed in on the same service

    // Dereferences the pointer without a check, so it may be used only after initTestCase has
    // created the service.
    DevService &service() { return *m_service; }

    // An empty id addresses the list itself, any other id one station below it. The id is appended
    // without escaping, so a row can pass "a%20b" already encoded. An absent body differs from an
    // empty one: DELETE passes nullopt, while the "no body" row passes an empty array. An empty
    // token leaves the authorization header out instead of sending a blank one.
    HttpResponse call(const QByteArray &method, const QString &id, const std::optional<QByteArray> &body, const QByteArray &token)
    {
        const QString path = QStringLiteral("/api/my-stations") + (id.isEmpty() ? QString() : QLatin1Char('/') + id);
        return service().send(method, path, body, token.isEmpty() ? HttpHeaders{} : bearer(token));
    }

    HttpResponse put(const QString &id, const QJsonObject &body, const QByteArray &token)
    {
        return call("PUT", id, encoded(body), token);
    }

    // Qt Test's checking macros leave a function with a plain return, which one that returns a
    // value can't do. A bad status is therefore logged here, and the caller's own comparison has
    // to fail the case.
    QJsonArray list(const QByteArray &token)
    {
        const HttpResponse r = call("GET", QString(), std::nullopt, token);
        if (r.status != 200)
            qWarning().noquote() << "the list answered" << r.status << r.body;
        return jsonArray(r);
    }

    // Fetches the list anew on each call, so it shows what the service holds now. An id that isn't
    // listed gives an empty object, which differs from any stored station.
    QJsonObject ownStation(const QByteArray &token, const QString &id)
    {
        for (const QJsonValue &s : list(token))
            if (s[QStringLiteral("stationuuid")].toString() == id)
                return s.toObject();
        return {};
    }

    // Sent without a token, so the answer comes from the public catalogue and not from a
    // listener's copy under the same id.
    QJsonObject catalogueStation(const QString &id)
    {
        return jsonObject(service().get(QStringLiteral("/api/radio/stations/") + id));
    }

    // Asks the service which streams an address leads to, signed in as Ada.
    HttpResponse discover(const QString &url)
    {
        return service().send("POST", QStringLiteral("/api/radio/discover-stream"), encoded({{QStringLiteral("url"), url}}),
                              bearer(m_ada));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Two listeners: one user per run, and the first one's token outlives the restart.
        m_service = std::make_unique<DevService>(serviceArguments(QStringLiteral("ada")));
        QVERIFY(m_service->start());
        m_ada = signIn(service()).access;
        QCOMPARE(service().stop(), 0);
        // The user is changed while the service is stopped, so that the next start signs in Bo.
        // Later restarts keep these arguments, and a sign-in after them is Bo's too.
        service().setArguments(serviceArguments(QStringLiteral("bo")));
        QVERIFY(service().start());
        m_bo = signIn(service()).access;
    }

    void cleanupTestCase()
    {
        // A stop that reports anything but 0 fails the run, even when the cases before it passed.
        QCOMPARE(m_service->stop(), 0);
    }

    void aStationIsCreatedReplacedUpdatedAndDeleted()
    {
        const QString id = newId();
        // Some fields are sent in a form the service must not store as it is: a name with spaces
        // around it, a lower-case country code, a version of the client's choosing and a vote
        // count. The others should come back unchanged.
        const QJsonObject sent{{QStringLiteral("stationuuid"), id},
                               {QStringLiteral("name"), QStringLiteral("  Ada's Swing  ")},
                               {QStringLiteral("url"), QStringLiteral("http://swing.example/live.mp3")},
                               {QStringLiteral("url_resolved"), QStringLiteral("https://cdn.swing.example/live.mp3")},
                               {QStringLiteral("homepage"), QStringLiteral("https://swing.example/")},
                               {QStringLiteral("favicon"), QStringLiteral("https://swing.example/icon.png")},
                               {QStringLiteral("tags"), QStringLiteral("jazz,swing")},
                               {QStringLiteral("country"), QStringLiteral("Germany")},
                               {QStringLiteral("countrycode"), QStringLiteral("de")},
                               {QStringLiteral("state"), QStringLiteral("Berlin")},
                               {QStringLiteral("iso_3166_2"), QStringLiteral("DE-BE")},
                               {QStringLiteral("language"), QStringLiteral("german")},
                               {QStringLiteral("codec"), QStringLiteral("MP3")},
                               {QStringLiteral("bitrate"), 128},
                               {QStringLiteral("description"), QStringLiteral("Swing\nall night")},
                               {QStringLiteral("version"), QStringLiteral("41")},
                               {QStringLiteral("votes"), 99}};
        const HttpResponse created = put(id, sent, m_ada);
        QCOMPARE(created.status, 200);
        const QJsonObject stored = jsonObject(created);
        QCOMPARE(stored[QStringLiteral("stationuuid")].toString(), id);
        QVERIFY(stored[QStringLiteral("version")].isString()); // as the clients keep it
        // The body claimed version 41 and the answer says 1: the service counts versions itself
        // and ignores the one it is sent.
        QCOMPARE(stored[QStringLiteral("version")].toString().toInt(), 1);
        QCOMPARE(stored[QStringLiteral("name")].toString(), QStringLiteral("Ada's Swing"));
        QCOMPARE(stored[QStringLiteral("countrycode")].toString(), QStringLiteral("DE"));
        QCOMPARE(stored[QStringLiteral("bitrate")].toInteger(), 128);
        // Fields the service stores as sent, including the line break in the description. Name,
        // country code and version are left out because they are changed on the way in.
        for (const char *key : {"url", "url_resolved", "homepage", "favicon", "tags", "country", "state", "iso_3166_2",
                                "language", "codec", "description"})
            QCOMPARE(stored[QLatin1String(key)], sent[QLatin1String(key)]);
        // A field that is not part of a listener's station is dropped, and the request is still
        // accepted.
        QVERIFY(!stored.contains(QStringLiteral("votes")));
        // The list must hold exactly what the PUT answered, field by field, so a client can keep
        // the answer without fetching the list again.
        QCOMPARE(ownStation(m_ada, id), stored);

        // A retried PUT replaces the station and leaves one of it.
        const HttpResponse again = put(id, sent, m_ada);
        QCOMPARE(again.status, 200);
        // The version goes from 1 to 2 although the content is the same: a replacement counts as a
        // change whether or not anything differs.
        QCOMPARE(jsonObject(again)[QStringLiteral("version")].toString().toInt(), 2);
        // Counts instead of asking whether the id is there, since a duplicate would pass a plain
        // contains check.
        QCOMPARE(idsOf(list(m_ada)).count(id), 1);

        QJsonObject renamed = sent;
        renamed[QStringLiteral("name")] = QStringLiteral("Ada's Bebop");
        // POST changes a station that exists, and the count goes on from the PUTs to 3. The body
        // still says version 41, which is no conflict.
        const HttpResponse updated = call("POST", id, encoded(renamed), m_ada);
        QCOMPARE(updated.status, 200);
        QCOMPARE(jsonObject(updated)[QStringLiteral("version")].toString().toInt(), 3);
        QCOMPARE(ownStation(m_ada, id)[QStringLiteral("name")].toString(), QStringLiteral("Ada's Bebop"));
        QCOMPARE(ownStation(m_ada, id)[QStringLiteral("version")].toString().toInt(), 3);

        const HttpResponse deleted = call("DELETE", id, std::nullopt, m_ada);
        QCOMPARE(deleted.status, 204);
        QVERIFY(deleted.body.isEmpty());
        QVERIFY(!idsOf(list(m_ada)).contains(id));
        // Deleting is not silently repeatable: the second attempt finds nothing and says so.
        QCOMPARE(call("DELETE", id, std::nullopt, m_ada).status, 404);
        // Unlike PUT, POST does not create a station, so a late update can't bring a deleted one
        // back.
        QCOMPARE(call("POST", id, encoded(renamed), m_ada).status, 404);
    }

    void theListKeepsCreationOrder()
    {
        // Created one after the other, so the order of this list is the order expected from the
        // service.
        const QStringList ids{newId(), newId(), newId()};
        for (const QString &id : ids)
            QCOMPARE(put(id, stationBody(QStringLiteral("Ordered ") + id), m_ada).status, 200);
        // Changing the first one does not move it.
        QCOMPARE(call("POST", ids[0], encoded(stationBody(QStringLiteral("Changed"))), m_ada).status, 200);
        // PUT on an existing id must keep its place too; a replacement done as delete and insert
        // would move the first station to the end.
        QCOMPARE(put(ids[0], stationBody(QStringLiteral("Replaced")), m_ada).status, 200);
        QStringList listed = idsOf(list(m_ada));
        // Ada's list still holds stations of other cases. Dropping those leaves the three ids in
        // the order the service gave them, to be compared with the order of creation.
        listed.removeIf([&](const QString &id) { return !ids.contains(id); });
        QCOMPARE(listed, ids);
    }

    // All rows expect 404: a listener gets the same answer for another's station, a catalogue
    // station and one that doesn't exist, so the status does not tell which it was.
    void listenersSeeAndChangeOnlyTheirOwnStations_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target"); // "theirs", "catalogue" or "missing"
        QTest::addColumn<int>("status");
        QTest::newRow("update another listener's") << QByteArray("POST") << "theirs" << 404;
        QTest::newRow("delete another listener's") << QByteArray("DELETE") << "theirs" << 404;
        QTest::newRow("update a catalogue station") << QByteArray("POST") << "catalogue" << 404;
        QTest::newRow("delete a catalogue station") << QByteArray("DELETE") << "catalogue" << 404;
        QTest::newRow("update a missing one") << QByteArray("POST") << "missing" << 404;
        QTest::newRow("delete a missing one") << QByteArray("DELETE") << "missing" << 404;
    }

    void listenersSeeAndChangeOnlyTheirOwnStations()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        const QString theirs = newId();
        // Bo's station is created for each row, whatever the target, and the answer is kept to
        // show later that nothing in it changed, its version included.
        const QJsonObject bos = jsonObject(put(theirs, stationBody(QStringLiteral("Bo's Blues")), m_bo));
        // "theirs" picks Bo's new station, "catalogue" the melody station, and anything else an id
        // nobody has.
        const QString id = target == QLatin1String("theirs") ? theirs : target == QLatin1String("catalogue") ? kMelody : newId();

        const std::optional<QByteArray> body = method == "DELETE" ? std::nullopt
                                                                  : std::optional(encoded(stationBody(QStringLiteral("Ada's"))));
        const HttpResponse r = call(method, id, body, m_ada);
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // For the POST rows this shows that the refused update did not create a station in Ada's
        // list under the id she tried.
        QVERIFY(!idsOf(list(m_ada)).contains(id));
        QVERIFY(!idsOf(list(m_ada)).contains(theirs));
        QCOMPARE(ownStation(m_bo, theirs), bos);
        QCOMPARE(catalogueStation(kMelody)[QStringLiteral("name")].toString(), QStringLiteral("Wavelorn Demo · Melody"));
    }

    // Ids are each listener's own: a copy of a catalogue station keeps that station's id (so the
    // app shows the copy in its place), and two listeners may keep the same one.
    void copiesOfTheSameIdBelongToEachListener()
    {
        const HttpResponse adas = put(kMelody, stationBody(QStringLiteral("Ada's Melody")), m_ada);
        QCOMPARE(adas.status, 200);
        // Expects a new station, so Ada must not hold a copy of the melody station when this case
        // starts. The deletes at its end see to that for a later run against the same lists.
        QCOMPARE(jsonObject(adas)[QStringLiteral("version")].toString(), QStringLiteral("1"));
        QCOMPARE(put(kMelody, stationBody(QStringLiteral("Bo's Melody")), m_bo).status, 200);
        // Only Ada's copy is changed, so her version becomes 2 while Bo's stays at 1 and the
        // catalogue keeps its own name.
        QCOMPARE(call("POST", kMelody, encoded(stationBody(QStringLiteral("Ada's Tune"))), m_ada).status, 200);

        QCOMPARE(ownStation(m_ada, kMelody)[QStringLiteral("name")].toString(), QStringLiteral("Ada's Tune"));
        QCOMPARE(ownStation(m_ada, kMelody)[QStringLiteral("version")].toString(), QStringLiteral("2"));
        QCOMPARE(ownStation(m_bo, kMelody)[QStringLiteral("name")].toString(), QStringLiteral("Bo's Melody"));
        QCOMPARE(ownStation(m_bo, kMelody)[QStringLiteral("version")].toString(), QStringLiteral("1"));
        QCOMPARE(catalogueStation(kMelody)[QStringLiteral("name")].toString(), QStringLiteral("Wavelorn Demo · Melody"));

        // Bo deletes first, so that Ada's copy can be seen to outlast his under the shared id.
        QCOMPARE(call("DELETE", kMelody, std::nullopt, m_bo).status, 204);
        QCOMPARE(ownStation(m_ada, kMelody)[QStringLiteral("name")].toString(), QStringLiteral("Ada's Tune"));
        QCOMPARE(call("DELETE", kMelody, std::nullopt, m_ada).status, 204);
    }

    // The detail screen lists stations like the listener's own one: catalogue stations sharing its
    // tags, for its owner only.
    void ownStationsHaveSimilarStations()
    {
        const QString id = newId();
        QJsonObject body = stationBody(QStringLiteral("Ada's Jazz"));
        // The capital J is deliberate: the loop below looks for lower-case "jazz" and "blues", so
        // tags have to match whatever their case.
        body[QStringLiteral("tags")] = QStringLiteral("Jazz,blues");
        QCOMPARE(put(id, body, m_ada).status, 200);
        const QString path = QStringLiteral("/api/radio/stations/") + id + QStringLiteral("/similar?limit=5");
        const HttpResponse mine = service().get(path, bearer(m_ada));
        QCOMPARE(mine.status, 200);
        const QJsonArray similar = jsonArray(mine);
        // Without this check an empty answer would pass, because the loop would have nothing to
        // look at.
        QVERIFY(!similar.isEmpty());
        for (const QJsonValue &s : similar) {
            const QString tags = s[QStringLiteral("tags")].toString();
            // One shared tag is enough. The check looks for the word anywhere in the tag text, so
            // a longer tag containing "jazz" counts as well.
            QVERIFY2(tags.contains(QLatin1String("jazz")) || tags.contains(QLatin1String("blues")), qPrintable(tags));
            QVERIFY(s[QStringLiteral("stationuuid")].toString() != id);
        }
        // To another listener, and to a request without a token, the station does not exist; the
        // answer is 404 and not 401 or 403.
        QCOMPARE(service().get(path, bearer(m_bo)).status, 404);
        QCOMPARE(service().get(path).status, 404);
    }

    // Four methods, each without a token and with a wrong one, give eight rows.
    void everyRouteWantsAValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("token");
        const QByteArray wrong("not-a-token");
        for (const QByteArray method : {"GET", "PUT", "POST", "DELETE"}) {
            QTest::addRow("%s without a token", method.constData()) << method << QByteArray();
            QTest::addRow("%s with a wrong token", method.constData()) << method << wrong;
        }
    }

    void everyRouteWantsAValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, token);
        const QString id = newId();
        // Stored with Ada's valid token, so the changing methods below aim at a station that
        // exists and can't be refused for its absence.
        const QJsonObject before = jsonObject(put(id, stationBody(QStringLiteral("Ada's")), m_ada));
        const std::optional<QByteArray> body = method == "GET" || method == "DELETE"
            ? std::nullopt
            : std::optional(encoded(stationBody(QStringLiteral("Nobody's"))));
        // GET reads the list and takes no id; the other methods address Ada's station.
        const HttpResponse r = call(method, method == "GET" ? QString() : id, body, token);
        QCOMPARE(r.status, 401);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        const QByteArray challenge = r.headers.value("WWW-Authenticate").value_or(QByteArray());
        QVERIFY2(challenge.startsWith("Bearer realm=\"wavelorn\""), challenge.constData());
        // The challenge names invalid_token only when a token was sent. With an empty token both
        // sides are false, with "not-a-token" both are true.
        QCOMPARE(challenge.contains("error=\"invalid_token\""), !token.isEmpty());
        QCOMPARE(ownStation(m_ada, id), before);
    }

    void badStationsAreRefused_data()
    {
        QTest::addColumn<QString>("id"); // empty: a fresh id
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Swaps or adds one field in a body that is otherwise fine, so a refusal can be put down
        // to that field.
        const auto with = [](const char *key, const QJsonValue &value) {
            QJsonObject body = stationBody(QStringLiteral("Fine name"));
            body.insert(QLatin1String(key), value);
            return encoded(body);
        };
        QTest::newRow("not JSON") << QString() << QByteArray("{\"name\": ") << 400;
        QTest::newRow("a list") << QString() << QByteArray("[{\"name\": \"x\"}]") << 400;
        QTest::newRow("a text") << QString() << QByteArray("\"station\"") << 400;
        QTest::newRow("no body") << QString() << QByteArray() << 400;
        // The id made here differs from the one the case puts in the address, and a body that
        // contradicts its address is refused.
        QTest::newRow("another id in the body") << QString() << with("stationuuid", newId()) << 400;
        QTest::newRow("an id of another type") << QString() << with("stationuuid", 7) << 400;
        const QByteArray fine = encoded(stationBody(QStringLiteral("x")));
        // Reaches the service as an id with an escaped space. The body in this row and the next is
        // fine, so the id alone is at fault.
        QTest::newRow("malformed id in the address") << QStringLiteral("a%20b") << fine << 400;
        QTest::newRow("id too long") << QString(65, QLatin1Char('a')) << fine << 400;
        // The field is present with a JSON null, which counts as having no name.
        QTest::newRow("no name") << QString() << with("name", QJsonValue::Null) << 400;
        // Names are trimmed before they are stored, so one made of spaces and a tab has nothing
        // left.
        QTest::newRow("blank name") << QString() << with("name", QStringLiteral(" \t ")) << 400;
        QTest::newRow("name not a text") << QString() << with("name", 5) << 400;
        QTest::newRow("name too long") << QString() << with("name", QString(201, QLatin1Char('n'))) << 400;
        QTest::newRow("name with a control character") << QString() << with("name", QStringLiteral("Bell\aFM")) << 400;
        QTest::newRow("no url") << QString() << with("url", QJsonValue::Null) << 400;
        QTest::newRow("url of a local file") << QString() << with("url", QStringLiteral("file:///etc/passwd")) << 400;
        QTest::newRow("url of script") << QString() << with("url", QStringLiteral("javascript:alert(1)")) << 400;
        QTest::newRow("url by ftp") << QString() << with("url", QStringLiteral("ftp://radio.example/live.mp3")) << 400;
        // The scheme is allowed, but three slashes leave the host empty.
        QTest::newRow("url without host") << QString() << with("url", QStringLiteral("http:///live.mp3")) << 400;
        QTest::newRow("relative url") << QString() << with("url", QStringLiteral("/live.mp3")) << 400;
        QTest::newRow("url_resolved of a local file")
            << QString() << with("url_resolved", QStringLiteral("file:///dev/zero")) << 400;
        QTest::newRow("homepage of script") << QString() << with("homepage", QStringLiteral("javascript:alert(1)")) << 400;
        QTest::newRow("favicon as data")
            << QString() << with("favicon", QStringLiteral("data:image/png;base64,iVBORw0KGgo=")) << 400;
        QTest::newRow("tags too long") << QString() << with("tags", QString(1001, QLatin1Char('t'))) << 400;
        QTest::newRow("three-letter country") << QString() << with("countrycode", QStringLiteral("DEU")) << 400;
        QTest::newRow("region by name") << QString() << with("iso_3166_2", QStringLiteral("Bavaria")) << 400;
        QTest::newRow("negative bitrate") << QString() << with("bitrate", -1) << 400;
        QTest::newRow("fractional bitrate") << QString() << with("bitrate", 12.5) << 400;
        QTest::newRow("bitrate as text") << QString() << with("bitrate", QStringLiteral("128")) << 400;
        // The padding alone is 70 * 1024 = 71680 bytes, above the 65536 of 64 KiB. Size has a
        // status of its own, 413, while the other rows expect 400.
        QTest::newRow("body over 64 KiB") << QString() << with("padding", QString(70 * 1024, QLatin1Char('p'))) << 413;
    }

    // Neither a new station nor a change to an existing one comes of a bad body.
    void badStationsAreRefused()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // A fresh id for rows about the body, the row's own id for rows about the address.
        const QString target = id.isEmpty() ? newId() : id;
        const HttpResponse created = call("PUT", target, body, m_ada);
        QCOMPARE(created.status, status);
        QVERIFY2(!jsonObject(created)[QStringLiteral("error")].toString().isEmpty(), created.body.constData());
        QVERIFY(!idsOf(list(m_ada)).contains(target));

        // A row with a bad id has no station that could exist under it, so there is no update to
        // try.
        if (!id.isEmpty())
            return;
        const QString existing = newId();
        const QJsonObject before = jsonObject(put(existing, stationBody(QStringLiteral("Before")), m_ada));
        // The same body must be refused with the same status when it is sent as an update, and the
        // comparison below shows the station kept its content and version.
        QCOMPARE(call("POST", existing, body, m_ada).status, status);
        QCOMPARE(ownStation(m_ada, existing), before);
    }

    void aListenerKeepsAtMostFiveHundredStations()
    {
        // Earlier cases leave stations behind, so the number to add is worked out from what is
        // there: with 40 in the list, 460 are added. The case needs fewer than 500 at the start,
        // because it goes on to use the first one it added.
        const qsizetype had = list(m_ada).size();
        QStringList added;
        while (had + added.size() < 500) {
            added << newId();
            QCOMPARE(put(added.last(), stationBody(QStringLiteral("Many")), m_ada).status, 200);
        }
        // The list holds exactly 500 now, so a new id would be the 501st and is refused with 409.
        const HttpResponse full = put(newId(), stationBody(QStringLiteral("One too many")), m_ada);
        QCOMPARE(full.status, 409);
        QVERIFY(!jsonObject(full)[QStringLiteral("error")].toString().isEmpty());
        // A full list still takes changes, and another listener still has room.
        QCOMPARE(put(added.first(), stationBody(QStringLiteral("Still mine")), m_ada).status, 200);
        const QString bos = newId();
        QCOMPARE(put(bos, stationBody(QStringLiteral("Bo's")), m_bo).status, 200);
        QCOMPARE(call("DELETE", bos, std::nullopt, m_bo).status, 204);
        // takeFirst also removes the id from the local list; otherwise the loop at the end would
        // delete it again and get 404.
        QCOMPARE(call("DELETE", added.takeFirst(), std::nullopt, m_ada).status, 204);
        added << newId();
        QCOMPARE(put(added.last(), stationBody(QStringLiteral("Room again")), m_ada).status, 200);
        // Brings Ada's list back to its size before the case. Later cases create stations for her
        // and would be refused with 409 if it stayed full.
        for (const QString &id : added)
            QCOMPARE(call("DELETE", id, std::nullopt, m_ada).status, 204);
    }

    void stationsSurviveARestart()
    {
        const QString id = newId();
        QCOMPARE(put(id, stationBody(QStringLiteral("Kept")), m_ada).status, 200);
        const QJsonArray adas = list(m_ada);
        const QJsonArray bos = list(m_bo);
        QCOMPARE(service().stop(), 0);
        QVERIFY(service().start());
        // Whole lists are compared, so the order of the stations must survive as well as their
        // content. Both tokens from before the restart must still be accepted.
        QCOMPARE(list(m_ada), adas);
        QCOMPARE(list(m_bo), bos);
        // Version 2 shows that the count carried on from the stored 1. Had the station been lost,
        // this PUT would create it afresh at version 1.
        QCOMPARE(jsonObject(put(id, stationBody(QStringLiteral("Kept")), m_ada))[QStringLiteral("version")].toString().toInt(), 2);
    }

    // The address column holds names that the case looks up in its table of real addresses, since
    // those depend on the running service. A listener's own addresses are playable; those of
    // others and of deleted stations give 403.
    void ownStationsPlayThroughTheRelayAndHls_data()
    {
        QTest::addColumn<QString>("route"); // relay, prefetch, start
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::newRow("relay: own url") << "relay" << "own" << 200;
        QTest::newRow("relay: own url_resolved") << "relay" << "own resolved" << 200;
        QTest::newRow("relay: another listener's") << "relay" << "theirs" << 403;
        QTest::newRow("relay: a deleted one") << "relay" << "deleted" << 403;
        QTest::newRow("prefetch: own url") << "prefetch" << "own" << 200;
        QTest::newRow("prefetch: another listener's") << "prefetch" << "theirs" << 403;
        QTest::newRow("start: another listener's") << "start" << "theirs" << 403;
        QTest::newRow("start: a deleted one") << "start" << "deleted" << 403;
    }

    // Addresses no catalogue station has, which still play the melody mount.
    void ownStationsPlayThroughTheRelayAndHls()
    {
        QFETCH(QString, route);
        QFETCH(QString, address);
        QFETCH(int, status);
        const QString melody = catalogueStation(kMelody)[QStringLiteral("url")].toString();
        // The relay and HLS rows need a stream that is already running, so the case waits up to 20
        // seconds for the mount.
        QTRY_VERIFY_WITH_TIMEOUT(mountIsLive(service(), QUrl(melody)), 20000);
        // The query makes each address different from the catalogue's own, so permission can't
        // come from the catalogue entry, while the path still leads to the same mount.
        const QHash<QString, QString> addresses{
            {QStringLiteral("own"), melody + QStringLiteral("?listener=ada")},
            {QStringLiteral("own resolved"), melody + QStringLiteral("?listener=ada&resolved=1")},
            {QStringLiteral("theirs"), melody + QStringLiteral("?listener=bo")},
            {QStringLiteral("deleted"), melody + QStringLiteral("?listener=gone")}};
        // Fixed ids let each row replace the same two stations instead of adding new ones.
        const QString adas = QStringLiteral("a0000000-0000-4000-8000-00000000ada1");
        QJsonObject own = stationBody(QStringLiteral("Ada's Melody"), addresses[QStringLiteral("own")]);
        own.insert(QStringLiteral("url_resolved"), addresses[QStringLiteral("own resolved")]);
        QCOMPARE(put(adas, own, m_ada).status, 200);
        QCOMPARE(put(QStringLiteral("b0000000-0000-4000-8000-000000000b01"),
                     stationBody(QStringLiteral("Bo's Melody"), addresses[QStringLiteral("theirs")]), m_bo)
                     .status,
                 200);
        // The address did belong to one of Ada's stations for a moment. The 403 rows thus show
        // that permission ends with the delete.
        const QString gone = newId();
        QCOMPARE(put(gone, stationBody(QStringLiteral("Gone"), addresses[QStringLiteral("deleted")]), m_ada).status, 200);
        QCOMPARE(call("DELETE", gone, std::nullopt, m_ada).status, 204);
        const QString url = addresses[address];

        if (route == QLatin1String("relay")) {
            QUrlQuery query;
            // The address has a query of its own. Left unescaped, the "&resolved=1" in it would be
            // read as a parameter of the relay and cut off the address.
            query.addQueryItem(QStringLiteral("url"), QString::fromLatin1(QUrl::toPercentEncoding(url)));
            // The relay gets the token in its address; no headers are passed along with this
            // request.
            query.addQueryItem(QStringLiteral("session"), QString::fromLatin1(m_ada));
            const QUrl relay = service().url(QStringLiteral("/api/radio/relay?") + query.query(QUrl::FullyEncoded));
            // Read as a stream: a relay wrongly granted never ends.
            HttpStream *stream = nullptr;
            int answered = 0;
            QByteArray bytesRead;
            // Reading ends at the first bytes of a refusal, or once 16 KiB of a granted stream are
            // in. The status is taken from the stream inside the callback, so it stays 0 if no
            // bytes arrive.
            QVERIFY(readStream(service(), relay, {}, &stream, [&](const QByteArray &bytes) {
                answered = stream->status();
                bytesRead += bytes;
                return answered != 200 || bytesRead.size() >= 16 * 1024;
            }));
            QCOMPARE(answered, status);
            // A status of 200 is not enough: the bytes must contain MP3 audio.
            if (status == 200)
                QVERIFY(hasMp3Frame(bytesRead));
            return;
        }
        // Prefetch takes a list of addresses, start a single one, so the field name and its shape
        // follow the route.
        const QJsonObject body = route == QLatin1String("prefetch") ? QJsonObject{{QStringLiteral("urls"), QJsonArray{url}}}
                                                                    : QJsonObject{{QStringLiteral("url"), url}};
        const HttpResponse r = service().send("POST", QStringLiteral("/api/radio/hls/") + route, encoded(body), bearer(m_ada));
        QCOMPARE(r.status, status);
        // The rows with 200 that get this far are prefetches, whose answer lists the addresses
        // being warmed up: here just the one that was asked for.
        if (status == 200)
            QCOMPARE(jsonObject(r)[QStringLiteral("warming")].toArray(), QJsonArray{url});
    }

    void demoStationPagesLeadToTheirStreams_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("file"); // empty: the page itself
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        // Three stations with a page and three playlists each make twelve rows.
        for (const auto &[id, type, name] : {std::tuple{kMelody, "mp3", "Wavelorn Demo · Melody"},
                                             std::tuple{kChimes, "ogg", "Wavelorn Demo · Chimes"},
                                             std::tuple{kUntitled, "mp3", "Wavelorn Test · No titles"}}) {
            // The names contain a middle dot, which is not ASCII, so they are decoded as UTF-8.
            const QString station = QString::fromUtf8(name);
            QTest::addRow("%s: page", name) << id << QString() << QString::fromLatin1(type) << station;
            // The expected name is empty for playlists: discovery finds a station name on the page
            // but none in these files.
            for (const char *file : {"listen.pls", "listen.m3u", "listen.m3u8"})
                QTest::addRow("%s: %s", name, file) << id << QString::fromLatin1(file) << QString::fromLatin1(type) << QString();
        }
    }

    // The page links the stream and its playlists; every playlist is replaced by what it lists.
    void demoStationPagesLeadToTheirStreams()
    {
        QFETCH(QString, station);
        QFETCH(QString, file);
        QFETCH(QString, type);
        QFETCH(QString, name);
        const QJsonObject record = catalogueStation(station);
        const QString homepage = record[QStringLiteral("homepage")].toString();
        QCOMPARE(homepage, service().url(QStringLiteral("/demo/stations/%1/").arg(station)).toString());
        // The homepage ends with a slash, so a file name can be appended directly, and an empty
        // one asks for the page itself.
        const HttpResponse r = discover(homepage + file);
        QCOMPARE(r.status, 200);
        const QJsonObject found = jsonObject(r);
        const QJsonArray streams = found[QStringLiteral("streams")].toArray();
        // The page links the same stream directly and through its playlists. One entry means that
        // these were recognised as the same address.
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams[0][QStringLiteral("url")].toString(), record[QStringLiteral("url")].toString());
        QCOMPARE(streams[0][QStringLiteral("type")].toString(), type);
        QCOMPARE(found[QStringLiteral("metadata")][QStringLiteral("name")].toString(), name);
        if (file.isEmpty()) {
            const QString favicon = found[QStringLiteral("metadata")][QStringLiteral("favicon")].toString();
            QVERIFY(favicon.endsWith(QLatin1String("/demo/favicon.svg")));
        }
    }

    void unknownDemoPagesAreNotFound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such station") << QStringLiteral("/demo/stations/%1/").arg(newId());
        QTest::newRow("a playlist of no station") << QStringLiteral("/demo/stations/%1/listen.pls").arg(newId());
        // The station exists here, so this row tests the file name alone.
        QTest::newRow("no such playlist") << QStringLiteral("/demo/stations/%1/listen.exe").arg(kMelody);
    }

    void unknownDemoPagesAreNotFound()
    {
        QFETCH(QString, path);
        QCOMPARE(service().get(path).status, 404);
    }

    // The service keeps nothing of a listener who deleted the account.
    void deletingTheAccountDeletesItsStations()
    {
        const HttpResponse registered = service().send("POST", QStringLiteral("/api/register-oidc"), QByteArray("{}"), bearer(m_bo));
        // 201 if the account is new, 409 if Bo already has one. Either way there is an account to
        // delete.
        QVERIFY(registered.status == 201 || registered.status == 409);
        // Makes sure that Bo has at least one station, so the empty list further down is the work
        // of the deletion.
        QCOMPARE(put(newId(), stationBody(QStringLiteral("Bo's last")), m_bo).status, 200);
        const QJsonArray adas = list(m_ada);
        QCOMPARE(service().send("DELETE", QStringLiteral("/api/account"), std::nullopt, bearer(m_bo)).status, 200);
        // Signs in again after the deletion and keeps the new token. The sign-in yields Bo because
        // he is the user the service was last started with.
        m_bo = signIn(service()).access;
        QCOMPARE(list(m_bo), QJsonArray());
        // Ada's list was taken just before the deletion, and it must be the same afterwards, order
        // included.
        QCOMPARE(list(m_ada), adas);
    }
};

// Runs the slots with an event loop but without a GUI, so no display is needed. The generated moc
// file is included below because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDevServiceMyStations)
#include "tst_devservice_my_stations.moc"
