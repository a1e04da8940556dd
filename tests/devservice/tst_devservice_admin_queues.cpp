/*
 * Drives the admin endpoints for station candidates and duplicate groups over HTTP, checking both
 * the answers and what they leave behind. Small helpers pick a candidate or a group in the state a
 * test needs; the test acts on it, then reads it back through the admin or the public endpoints.
 * The tests share one running service and its data, and Qt Test runs them in the order they are
 * declared. A decision made in one test therefore changes the lists the next one reads, and the
 * totals checked first hold only while nothing has been touched.
 */
#include "admin_fixture.h"

#include "scripted_http_peer.h"

#include <QTest>
#include <QUuid>

using namespace wavelorn;
using namespace wavelorn::testing;

namespace {

using Reply = ScriptedHttpPeer::Reply;

// Both parts go in unescaped, so the action has to be a plain path segment: 12 and "reject" give
// /api/admin/candidates/12/reject.
QString candidatePath(qint64 fid, const QString &action)
{
    return QStringLiteral("/api/admin/candidates/%1/%2").arg(fid).arg(action);
}

// The number is that of the group, not of a station: 7 and "undo" give /api/admin/dups/7/undo.
QString dupPath(qint64 id, const QString &action)
{
    return QStringLiteral("/api/admin/dups/%1/%2").arg(id).arg(action);
}

} // namespace

// The members last for the whole run and no test resets the data. A new test should pick its
// entries by state, not by fixed number, and put back whatever a later test counts on.
class TestDevServiceAdminQueues : public QObject
{
    Q_OBJECT

    AdminService m_admin;
    // Records the requests it gets as well as answering them, which lets a test prove that the
    // service did not fetch a stream.
    ScriptedHttpPeer m_peer;

    // The query is appended as it stands, so values with spaces or reserved characters must be
    // percent-encoded by the caller.
    QJsonArray candidates(const QString &query)
    {
        return m_admin.ok("GET", QStringLiteral("/api/admin/candidates?") + query).toArray();
    }

    // The limit of 500 is above the 300 seeded candidates, so the search covers the whole queue.
    // With withStream false it takes a candidate whose stream_url is not a string, such as null.
    // If none fits, the result is an empty object and its facility number reads as 0.
    QJsonObject firstCandidate(const QString &status, bool withStream = true)
    {
        for (const QJsonValue &c : candidates(QStringLiteral("limit=500&status=") + status))
            if (c[QStringLiteral("stream_url")].isString() == withStream)
                return c.toObject();
        return {};
    }

    // Lists pending groups only, so a group that was confirmed or rejected drops out and later
    // ones move up. The tests share out the "exact_url_named" class by index: 0 is only read, 1 is
    // for refused merges, 2 for adopting, and all three stay pending. An index past the end gives
    // an empty object.
    QJsonObject group(const QString &cls, int index = 0)
    {
        return m_admin.ok("GET", QStringLiteral("/api/admin/dups?status=pending&class=") + cls).toArray().at(index).toObject();
    }

    // Keeps the order of the members array, which the tests use to take the first or the last
    // member.
    QStringList memberIds(const QJsonObject &g)
    {
        QStringList ids;
        for (const QJsonValue &m : g[QStringLiteral("members")].toArray())
            ids << m[QStringLiteral("stationuuid")].toString();
        return ids;
    }

    // Asks the public endpoint, without a token, which station answers to this id. A station that
    // stands alone gives its own id back, while a merged one gives the id of its canonical
    // station, so this shows whether a merge is in force.
    QString publicId(const QString &id)
    {
        return jsonObject(m_admin.service().get(QStringLiteral("/api/radio/stations/") + id))[QStringLiteral("stationuuid")].toString();
    }

private Q_SLOTS:
    // The peer plays a live stream: some bytes of audio and the icy headers that describe it. The
    // 64 in icy-br comes back later as the bitrate of the station added from this stream.
    void initTestCase()
    {
        QVERIFY(m_peer.start());
        m_peer.route("GET", QStringLiteral("/kqvs.mp3"), [](const auto &) {
            Reply reply = Reply::text(200, QByteArray(2048, 'a'), "audio/mpeg");
            reply.headers.set("icy-name", "Live Stream");
            reply.headers.set("icy-br", "64");
            return reply;
        });
        QVERIFY(m_admin.start());
    }

    // The run also fails if the service does not stop with 0.
    void cleanupTestCase()
    {
        QCOMPARE(m_admin.stop(), 0);
    }

    // Has to stay the first test: the total and the "seeded" log entry are checked on a queue no
    // action has changed yet.
    void theSeedFillsTheQueueWithEveryState()
    {
        // Each state listed must hold at least one candidate, and the states together must account
        // for all 300, so none can be counted twice or left out.
        qint64 total = 0;
        for (const QJsonValue &s : m_admin.ok("GET", QStringLiteral("/api/admin/candidates/stats")).toArray()) {
            QVERIFY2(s[QStringLiteral("count")].toInteger() > 0, qPrintable(s[QStringLiteral("status")].toString()));
            total += s[QStringLiteral("count")].toInteger();
        }
        QCOMPARE(total, 300);
        const QJsonArray held = candidates(QStringLiteral("limit=50&offset=0&status=resolved"));
        QVERIFY(!held.isEmpty());
        for (const QJsonValue &c : held)
            QCOMPARE(c[QStringLiteral("status")].toString(), QStringLiteral("resolved"));
        const QJsonObject matched = firstCandidate(QStringLiteral("matched"));
        QCOMPARE(matched[QStringLiteral("station_source")].toString(), QStringLiteral("radio-browser"));
        QCOMPARE(matched[QStringLiteral("station_listed")].toBool(), true);
        QCOMPARE(candidates(QStringLiteral("limit=10&offset=0&status=all")).size(), 10);
        // Lower-casing the callsign means that one stored in capitals is found only if the search
        // ignores case. The candidate must also be the first hit, not just somewhere in the list.
        const QString call = held[0][QStringLiteral("callsign")].toString().toLower();
        const QJsonArray found = candidates(QStringLiteral("status=all&q=") + call);
        QVERIFY(!found.isEmpty());
        QCOMPARE(found[0][QStringLiteral("fcc_facility_id")], held[0][QStringLiteral("fcc_facility_id")]);
        // The log runs from oldest to newest: entry 0 is the seeding, and the next test reads the
        // latest action from the end.
        const QJsonArray log = m_admin.ok("GET", candidatePath(held[0][QStringLiteral("fcc_facility_id")].toInteger(), QStringLiteral("log"))).toArray();
        QCOMPARE(log[0][QStringLiteral("event")].toString(), QStringLiteral("seeded"));
        QCOMPARE(log[0][QStringLiteral("actor")].toString(), QStringLiteral("resolver"));
    }

    // Takes candidates through reject, resolve and the website override, reading the new state
    // from each answer. The rejection is final for this run, so one "resolved" candidate fewer is
    // left for the tests below.
    void theCandidateActionsMoveItsState()
    {
        const qint64 held = firstCandidate(QStringLiteral("resolved"))[QStringLiteral("fcc_facility_id")].toInteger();
        const QJsonObject rejected = m_admin.ok("POST", candidatePath(held, QStringLiteral("reject")),
                                                QJsonObject{{QStringLiteral("notes"), QStringLiteral("a network feed")}}).toObject();
        QCOMPARE(rejected[QStringLiteral("status")].toString(), QStringLiteral("rejected"));
        QCOMPARE(rejected[QStringLiteral("notes")].toString(), QStringLiteral("a network feed"));
        const QJsonArray log = m_admin.ok("GET", candidatePath(held, QStringLiteral("log"))).toArray();
        QCOMPARE(log.last()[QStringLiteral("event")].toString(), QStringLiteral("rejected"));
        // An admin's action is logged under the account's name, where the seeding was logged under
        // "resolver".
        QCOMPARE(log.last()[QStringLiteral("actor")].toString(), QStringLiteral("dev"));

        // A stream the catalogue already has matches its station.
        const QJsonObject fresh = firstCandidate(QStringLiteral("new"));
        // Resolves every new candidate whose stream is on a .example host and keeps the last
        // answer. If there were none, the object would stay empty and the status check below would
        // fail.
        QJsonObject matched;
        for (const QJsonValue &c : candidates(QStringLiteral("limit=500&status=new")))
            if (c[QStringLiteral("stream_url")].toString().contains(QStringLiteral(".example")))
                matched = m_admin.ok("POST", candidatePath(c[QStringLiteral("fcc_facility_id")].toInteger(), QStringLiteral("resolve")), QJsonObject()).toObject();
        QCOMPARE(matched[QStringLiteral("status")].toString(), QStringLiteral("matched"));
        QVERIFY(matched[QStringLiteral("station_name")].isString());

        // Without a stream nothing is found, and the next try waits.
        const QJsonObject bare = firstCandidate(QStringLiteral("new"), false);
        const QJsonObject missed = m_admin.ok("POST", candidatePath(bare[QStringLiteral("fcc_facility_id")].toInteger(), QStringLiteral("resolve")), QJsonObject()).toObject();
        QCOMPARE(missed[QStringLiteral("status")].toString(), QStringLiteral("unresolved"));
        QCOMPARE(missed[QStringLiteral("attempts")].toInteger(), bare[QStringLiteral("attempts")].toInteger() + 1);
        QVERIFY(missed[QStringLiteral("next_attempt_at")].isString());

        // A dead stream (no Icecast in this run) leaves the candidate unresolved too.
        const qint64 icecast = fresh[QStringLiteral("stream_url")].toString().contains(QStringLiteral(".example"))
            ? 0 : fresh[QStringLiteral("fcc_facility_id")].toInteger();
        if (icecast)
            QCOMPARE(m_admin.ok("POST", candidatePath(icecast, QStringLiteral("resolve")), QJsonObject())[QStringLiteral("status")].toString(),
                     QStringLiteral("unresolved"));

        // The miss above left a candidate without a stream in this state, so there is one to find.
        const qint64 website = firstCandidate(QStringLiteral("unresolved"), false)[QStringLiteral("fcc_facility_id")].toInteger();
        const QJsonObject set = m_admin.ok("PUT", candidatePath(website, QStringLiteral("website")),
                                           QJsonObject{{QStringLiteral("url"), QStringLiteral("https://station.example/")}}).toObject();
        QCOMPARE(set[QStringLiteral("website_override")].toString(), QStringLiteral("https://station.example/"));
        // The second PUT takes the override away again. It must then read as null, not as text,
        // and the candidate is left as it was found.
        const QJsonObject back = m_admin.ok("PUT", candidatePath(website, QStringLiteral("website")), QJsonObject{{QStringLiteral("url"), QString()}}).toObject();
        QVERIFY(back[QStringLiteral("website_override")].isNull());
    }

    // Sends the same request twice, before and after a station with that stream exists. The first
    // is refused with 403; the second makes the service fetch the stream and turns the candidate
    // into a listed station.
    void aStreamSetByHandIsVerifiedLiveAndAdded()
    {
        const QJsonObject c = firstCandidate(QStringLiteral("unresolved"), false);
        const qint64 fid = c[QStringLiteral("fcc_facility_id")].toInteger();
        const QString stream = m_peer.url(QStringLiteral("/kqvs.mp3")).toString();
        // Only streams some station already has are fetched: never an address an admin made up.
        const HttpResponse unknown = m_admin.call("PUT", candidatePath(fid, QStringLiteral("stream")), QJsonObject{{QStringLiteral("url"), stream}});
        QCOMPARE(unknown.status, 403);
        // The status alone would not show whether the service had contacted the address before
        // refusing, so the peer's own record is checked.
        QCOMPARE(m_peer.requestsTo(QStringLiteral("/kqvs.mp3")).size(), 0);

        // A listener, not the admin, saves a station with this stream under a new id. That makes
        // the address one the service already knows, which is all that changes between the refused
        // and the accepted request.
        const QString own = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(m_admin.call("PUT", QStringLiteral("/api/my-stations/") + own,
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("Heard it")}, {QStringLiteral("url"), stream}},
                              m_admin.listener()).status, 200);
        const QJsonObject added = m_admin.ok("PUT", candidatePath(fid, QStringLiteral("stream")), QJsonObject{{QStringLiteral("url"), stream}}).toObject();
        QCOMPARE(added[QStringLiteral("status")].toString(), QStringLiteral("promoted"));
        QCOMPARE(added[QStringLiteral("station_source")].toString(), QStringLiteral("us-seed"));
        QCOMPARE(added[QStringLiteral("station_listed")].toBool(), true);
        // This is the icy-br value the peer sent, so the stream was really read and the number was
        // not taken from the candidate.
        QCOMPARE(added[QStringLiteral("bitrate")].toInt(), 64);
        // The new station must be visible to everyone, so it is read back through the public
        // endpoint.
        const QJsonObject station = jsonObject(m_admin.service().get(QStringLiteral("/api/radio/stations/") + added[QStringLiteral("stationuuid")].toString()));
        QCOMPARE(station[QStringLiteral("url")].toString(), stream);
        QCOMPARE(station[QStringLiteral("countrycode")].toString(), QStringLiteral("US"));
    }

    // Each row gives the state to pick a candidate from, the request, and the status expected. 409
    // means the state forbids the action, 400 that the request itself is malformed, 403 that the
    // address may not be fetched, and 404 that there is no such candidate.
    void candidateActionsRefuseWhatTheirStateForbids_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        QTest::newRow("reject a matched one") << "matched" << QByteArray("POST") << "reject" << QByteArray("{}") << 409;
        QTest::newRow("resolve an added one") << "promoted" << QByteArray("POST") << "resolve" << QByteArray("{}") << 409;
        QTest::newRow("add one not held") << "new" << QByteArray("POST") << "promote" << QByteArray("{}") << 409;
        QTest::newRow("add a held one gone silent") << "resolved" << QByteArray("POST") << "promote" << QByteArray("{}") << 409;
        // Neither this address nor the one in the next row belongs to a station. The scheme alone
        // makes this one a 400, while the http address gets as far as the 403.
        QTest::newRow("an ftp stream") << "new" << QByteArray("PUT") << "stream" << QByteArray("{\"url\": \"ftp://a.example/x\"}") << 400;
        QTest::newRow("a stream on another host") << "new" << QByteArray("PUT") << "stream" << QByteArray("{\"url\": \"http://10.0.0.1/x.mp3\"}") << 403;
        QTest::newRow("a website that is no address") << "new" << QByteArray("PUT") << "website" << QByteArray("{\"url\": \"file:///etc\"}") << 400;
        QTest::newRow("notes as a number") << "new" << QByteArray("POST") << "reject" << QByteArray("{\"notes\": 3}") << 400;
        // No state is given, so the test uses facility number 1, which must not be in the seeded
        // data.
        QTest::newRow("an unknown candidate") << "" << QByteArray("POST") << "reject" << QByteArray("{}") << 404;
    }

    // Sends one forbidden request and checks that it is refused with a reason and that the
    // candidate has not moved.
    void candidateActionsRefuseWhatTheirStateForbids()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, method);
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        const QJsonObject before = status.isEmpty() ? QJsonObject{{QStringLiteral("fcc_facility_id"), 1}} : firstCandidate(status);
        const qint64 fid = before[QStringLiteral("fcc_facility_id")].toInteger();
        // Sent as raw bytes, so that a body with a wrong type, such as notes given as 3, arrives
        // just as the row spells it.
        const HttpResponse r = m_admin.service().send(method, candidatePath(fid, action), body, bearer(m_admin.admin()));
        QCOMPARE(r.status, expected);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // The same candidate must still come first among those in its old state. Had the refused
        // action moved it, another would be found here or none at all.
        if (!status.isEmpty())
            QCOMPARE(firstCandidate(status)[QStringLiteral("fcc_facility_id")].toInteger(), fid);
    }

    // One list mixes a candidate that may be rejected with one that may not. The forbidden one
    // comes first, so the other can only succeed if a failure does not stop the rest.
    void bulkActionsReportEachCandidate()
    {
        const qint64 held = firstCandidate(QStringLiteral("resolved"))[QStringLiteral("fcc_facility_id")].toInteger();
        const qint64 matched = firstCandidate(QStringLiteral("matched"))[QStringLiteral("fcc_facility_id")].toInteger();
        const QJsonObject result = m_admin.ok("POST", QStringLiteral("/api/admin/candidates/bulk"),
                                              QJsonObject{{QStringLiteral("action"), QStringLiteral("reject")},
                                                          {QStringLiteral("fids"), QJsonArray{matched, held}},
                                                          {QStringLiteral("notes"), QStringLiteral("sweep")}}).toObject();
        QCOMPARE(result[QStringLiteral("ok")].toArray(), QJsonArray{held});
        QCOMPARE(result[QStringLiteral("failed")].toArray().size(), 1);
        QCOMPARE(result[QStringLiteral("failed")][0][QStringLiteral("fid")].toInteger(), matched);
        QVERIFY(!result[QStringLiteral("failed")][0][QStringLiteral("error")].toString().isEmpty());

        // An unknown action, a missing list and a number given as text are faults of the whole
        // request, so they get a 400 and no report per candidate.
        for (const QByteArray &bad : {QByteArray("{\"action\": \"delete\", \"fids\": [1]}"), QByteArray("{\"action\": \"reject\"}"),
                                      QByteArray("{\"action\": \"reject\", \"fids\": [\"x\"]}")})
            QCOMPARE(m_admin.service().send("POST", QStringLiteral("/api/admin/candidates/bulk"), bad, bearer(m_admin.admin())).status, 400);
    }

    // Compares whole sets, so a kind that is missing fails the test and so does one that is not
    // expected. It only reads, which leaves the groups pending for the tests below.
    void theGeneratorPlantsEveryKindOfDuplicate()
    {
        QSet<QString> pending;
        for (const QJsonValue &s : m_admin.ok("GET", QStringLiteral("/api/admin/dups/stats")).toArray())
            if (s[QStringLiteral("status")].toString() == QLatin1String("pending") && s[QStringLiteral("groups")].toInteger() > 0)
                pending << s[QStringLiteral("class")].toString();
        QCOMPARE(pending, (QSet<QString>{QStringLiteral("exact_url"), QStringLiteral("exact_url_named"), QStringLiteral("near_name")}));
        const QJsonObject g = group(QStringLiteral("exact_url_named"));
        QCOMPARE(g[QStringLiteral("class")].toString(), QStringLiteral("exact_url_named"));
        QVERIFY(g[QStringLiteral("members")].toArray().size() >= 2);
        // Groups of this class are formed by a shared stream address, so the first two members
        // must agree on it.
        QCOMPARE(g[QStringLiteral("members")][0][QStringLiteral("url")], g[QStringLiteral("members")][1][QStringLiteral("url")]);
        // The group's members endpoint gives one record for each member, with details such as
        // health_status.
        const QJsonArray meta = m_admin.ok("GET", dupPath(g[QStringLiteral("id")].toInteger(), QStringLiteral("members"))).toArray();
        QCOMPARE(meta.size(), g[QStringLiteral("members")].toArray().size());
        QVERIFY(meta[0].toObject().contains(QStringLiteral("health_status")));
        const QString name = g[QStringLiteral("members")][0][QStringLiteral("name")].toString();
        // A station name may hold spaces or an ampersand, which would break the query if it were
        // not percent-encoded.
        const QJsonArray byName = m_admin.ok("GET", QStringLiteral("/api/admin/dups?status=all&q=") + QString::fromLatin1(QUrl::toPercentEncoding(name))).toArray();
        QVERIFY(!byName.isEmpty());
        QCOMPARE(m_admin.call("GET", QStringLiteral("/api/admin/dups?class=bogus")).status, 400);
    }

    // Confirms a group, undoes it, and checks after each step which station the public endpoint
    // gives for every member. With three members and the last one chosen, all three ids lead to
    // the last; after the undo each leads to itself again.
    void aConfirmedGroupMergesAndUndoRestores()
    {
        const QJsonObject g = group(QStringLiteral("near_name"));
        const qint64 id = g[QStringLiteral("id")].toInteger();
        const QStringList members = memberIds(g);
        const QString chosen = members.last(); // not the group's own choice
        const QJsonObject confirmed = m_admin.ok("POST", dupPath(id, QStringLiteral("confirm")),
                                                 QJsonObject{{QStringLiteral("canonical"), chosen}}).toObject();
        QCOMPARE(confirmed[QStringLiteral("status")].toString(), QStringLiteral("confirmed"));
        QCOMPARE(confirmed[QStringLiteral("canonical")].toString(), chosen);
        QVERIFY(confirmed[QStringLiteral("decided_at")].isString());
        for (const QString &member : members)
            QCOMPARE(publicId(member), chosen);
        // A group that has been decided can be neither confirmed again nor rejected; only undo is
        // open to it.
        QCOMPARE(m_admin.call("POST", dupPath(id, QStringLiteral("confirm")), QJsonObject()).status, 409);
        QCOMPARE(m_admin.call("POST", dupPath(id, QStringLiteral("reject")), QJsonObject()).status, 409);

        const QJsonObject undone = m_admin.ok("POST", dupPath(id, QStringLiteral("undo")), QJsonObject()).toObject();
        QCOMPARE(undone[QStringLiteral("status")].toString(), QStringLiteral("undone"));
        for (const QString &member : members)
            QCOMPARE(publicId(member), member);
        // Undo works once. The group is then "undone", not "pending", so group() will not return
        // it again.
        QCOMPARE(m_admin.call("POST", dupPath(id, QStringLiteral("undo")), QJsonObject()).status, 409);

        // This group stays rejected for the rest of the run, as nothing undoes it.
        const QJsonObject other = group(QStringLiteral("exact_url"));
        const QJsonObject rejected = m_admin.ok("POST", dupPath(other[QStringLiteral("id")].toInteger(), QStringLiteral("reject")),
                                                QJsonObject{{QStringLiteral("notes"), QStringLiteral("two studios")}}).toObject();
        QCOMPARE(rejected[QStringLiteral("status")].toString(), QStringLiteral("rejected"));
        QCOMPARE(rejected[QStringLiteral("notes")].toString(), QStringLiteral("two studios"));
    }

    // Copies two fields from the last member to the first, without deciding the group. The first
    // member serves as the target whatever the group itself names as canonical.
    void adoptingCopiesAMembersFieldsOntoTheCanonical()
    {
        const QJsonObject g = group(QStringLiteral("exact_url_named"), 2);
        const QStringList members = memberIds(g);
        const QString canonical = members.first();
        const QString from = members.last();
        const QString path = QStringLiteral("/api/admin/stations/") + canonical + QStringLiteral("/adopt");
        m_admin.ok("POST", path, QJsonObject{{QStringLiteral("from"), from}, {QStringLiteral("fields"), QJsonArray{QStringLiteral("name"), QStringLiteral("tags")}}}, 204);
        // The group was fetched before the copy, so this is the name the source station had all
        // along.
        const QString name = g[QStringLiteral("members")].toArray().last()[QStringLiteral("name")].toString();
        QCOMPARE(jsonObject(m_admin.service().get(QStringLiteral("/api/radio/stations/") + canonical))[QStringLiteral("name")].toString(), name);
        // The copied name is kept in the station's override record. That is why deleting the
        // override at the end is enough to undo the copy.
        const QJsonObject record = m_admin.ok("GET", QStringLiteral("/api/admin/stations/") + canonical).toObject()[QStringLiteral("override")].toObject();
        QCOMPARE(record[QStringLiteral("name")].toString(), name);
        QCOMPARE(m_admin.call("POST", path, QJsonObject{{QStringLiteral("from"), from}, {QStringLiteral("fields"), QJsonArray{QStringLiteral("votes")}}}).status, 400);
        QCOMPARE(m_admin.call("POST", path, QJsonObject{{QStringLiteral("from"), QStringLiteral("no-such-station")}, {QStringLiteral("fields"), QJsonArray{QStringLiteral("name")}}}).status, 404);
        m_admin.ok("DELETE", QStringLiteral("/api/admin/stations/") + canonical + QStringLiteral("/override"));
    }

    // The first three rows are bad requests and get 400. The hidden and cycle rows send a valid
    // request that clashes with the state of the stations, hence 409.
    void aMergeThatCannotStandIsRefused_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("status");
        QTest::newRow("canonical outside the group") << "outsider" << 400;
        QTest::newRow("canonical excluded") << "excluded canonical" << 400;
        QTest::newRow("every other member excluded") << "all excluded" << 400;
        QTest::newRow("a hidden canonical") << "hidden" << 409;
        QTest::newRow("a canonical merged into a member") << "cycle" << 409;
        QTest::newRow("an unknown group") << "unknown" << 404;
    }

    // All rows use the same group, so each must leave it pending and unmerged for the next.
    void aMergeThatCannotStandIsRefused()
    {
        QFETCH(QString, problem);
        QFETCH(int, status);
        const QJsonObject g = group(QStringLiteral("exact_url_named"), 1);
        qint64 id = g[QStringLiteral("id")].toInteger();
        const QStringList members = memberIds(g);
        const QString canonical = g[QStringLiteral("canonical")].toString();
        QStringList others = members;
        others.removeAll(canonical);
        // Stays empty for the hidden, cycle and unknown rows, so the merge falls back on the
        // group's own canonical station.
        QJsonObject body;
        QString overridden;
        if (problem == QLatin1String("outsider"))
            body.insert(QStringLiteral("canonical"), QStringLiteral("00000000-0000-4000-8000-000000000000"));
        else if (problem == QLatin1String("excluded canonical"))
            body.insert(QStringLiteral("exclude"), QJsonArray{canonical});
        else if (problem == QLatin1String("all excluded"))
            body.insert(QStringLiteral("exclude"), QJsonArray::fromStringList(others));
        else if (problem == QLatin1String("unknown"))
            id = 999999;
        // These two rows change the canonical station first. In the cycle row it already leads to
        // another member, so merging that member into it would send each to the other without end.
        if (problem == QLatin1String("hidden") || problem == QLatin1String("cycle")) {
            overridden = canonical;
            const QJsonObject record = problem == QLatin1String("hidden") ? QJsonObject{{QStringLiteral("hidden"), true}}
                                                                          : QJsonObject{{QStringLiteral("merged_into"), others.first()}};
            m_admin.ok("PUT", QStringLiteral("/api/admin/stations/") + canonical + QStringLiteral("/override"), record);
        }
        const HttpResponse r = m_admin.call("POST", dupPath(id, QStringLiteral("confirm")), body);
        QCOMPARE(r.status, status);
        QVERIFY(!jsonObject(r)[QStringLiteral("error")].toString().isEmpty());
        // The override has to go before the next row runs, or that row would be refused for this
        // reason instead of its own.
        if (!overridden.isEmpty())
            m_admin.ok("DELETE", QStringLiteral("/api/admin/stations/") + overridden + QStringLiteral("/override"));
        // No member may have been merged by the refused request. The canonical station is left
        // out, as it would answer to its own id either way.
        for (const QString &member : others)
            QCOMPARE(publicId(member), member);
        // The group must still be pending at the same index. The unknown row replaced the id, so
        // there is nothing to compare.
        if (id != 999999)
            QCOMPARE(group(QStringLiteral("exact_url_named"), 1)[QStringLiteral("id")].toInteger(), id);
    }
};

// The tests need an event loop but no display. Since the Q_OBJECT class is defined in a .cpp, its
// moc file has to be included after it.
QTEST_GUILESS_MAIN(TestDevServiceAdminQueues)
#include "tst_devservice_admin_queues.moc"
