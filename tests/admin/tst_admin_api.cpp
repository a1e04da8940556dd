// The administration client against a scripted service: what each call sends, how answers are
// read (leniently), how refusals read, its time limits; the records' derived values and the
// overview's cards.
#include "admin/admin_api.h"
#include "admin/admin_overview.h"
#include "admin/admin_text.h"
#include "api/http_client.h"
#include "async_test.h"
#include "core/virtual_time.h"
#include "scripted_http_peer.h"
#include "test_json.h"

#include <QTest>

using namespace wavelorn;
using namespace wavelorn::testing;
using namespace Qt::StringLiterals;
using Peer = ScriptedHttpPeer;

namespace {

// The id is given as text and the frequency with a trailing zero on purpose: rows using this
// record also check that "123" is read as a number and that 95.0 is shown as 95.
const QByteArray kCandidate = sq("{'fcc_facility_id':'123','callsign':'KABC-FM','frequency':'95.0','band':'FM',"
                                 "'status':'resolved','label':'K ABC'}");
// Has a single member, so rows answering with it expect "7:confirmed:1" from groupText, whatever
// the operation asked for.
const QByteArray kGroup = sq("{'id':7,'class':'near_name','canonical':'u1','status':'confirmed',"
                             "'members':[{'stationuuid':'u1','name':'A','votes':3,'bitrate':128,'url':'http://a'}]}");

// Gives one line without whitespace, so a result can be compared with a literal text in a table
// row.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Shows just the id and status, enough to tell that the answer was parsed and which defaults were
// filled in.
QString candidateText(const StationCandidate &c)
{
    return QString::number(c.fid()) + u':' + c.status;
}

QString groupText(const DupGroup &g)
{
    return QString::number(g.id) + u':' + g.status + u':' + QString::number(g.members.size());
}

// Turns an operation's name into one client call with fixed arguments and its result into text, so
// that a single table can cover calls with different return types. The name is taken by value
// because the coroutine may suspend, and a copy stays in its frame. The client is taken by
// reference and must outlive the task.
QCoro::Task<QString> run(const AdminApi &api, QString op)
{
    if (op == u"isAdmin")
        co_return (co_await api.isAdmin()) ? u"yes"_s : u"no"_s;
    if (op == u"overview")
        co_return compact(co_await api.overview());
    if (op == u"configDoc")
        co_return compact(co_await api.configDoc());
    // Serves two rows: "putConfigDoc" sends the document plainly, and "putConfigDoc forced" ends
    // in the word that sets the force flag.
    if (op.startsWith(u"putConfigDoc")) {
        const QJsonObject doc{{u"ttlSeconds"_s, 60}};
        const QJsonObject answer = co_await api.putConfigDoc(doc, op.endsWith(u"forced"));
        co_return compact(answer);
    }
    // The search text holds a space and an ampersand so that the expected target proves the
    // escaping: "k a&b" must go out as k%20a%26b, or the ampersand would start a new parameter.
    if (op == u"listCandidates") {
        QStringList out;
        for (const StationCandidate &c : co_await api.listCandidates(50, 100, u"k a&b"_s, u"resolved"_s))
            out << candidateText(c);
        co_return out.join(u',');
    }
    // A null search text must leave the q parameter out of the target, not send it empty.
    if (op == u"listCandidates without q")
        co_return QString::number((co_await api.listCandidates(50, 0, QString(), u"all"_s)).size());
    if (op == u"candidateStats") {
        QStringList out;
        for (const CandidateStat &s : co_await api.candidateStats())
            out << s.status + u'=' + QString::number(s.count);
        co_return out.join(u',');
    }
    if (op == u"candidateLog") {
        QStringList out;
        // The dash marks an absent detail, which would otherwise look the same as an empty one.
        for (const CandidateLogEntry &e : co_await api.candidateLog(123))
            out << e.event + u'/' + e.actor + u'/' + e.detail.value_or(u"-"_s);
        co_return out.join(u',');
    }
    if (op == u"rejectCandidate")
        co_return candidateText(co_await api.rejectCandidate(123, u"dup"_s));
    // Null notes are expected to send an empty object, without a notes key.
    if (op == u"rejectCandidate without notes")
        co_return candidateText(co_await api.rejectCandidate(123, QString()));
    if (op == u"resolveCandidate")
        co_return candidateText(co_await api.resolveCandidate(123));
    if (op == u"setCandidateWebsite")
        co_return candidateText(co_await api.setCandidateWebsite(123, u"https://k.example"_s));
    // Clearing is expected to send an explicit null for the url, not to drop the key.
    if (op == u"clearCandidateWebsite")
        co_return candidateText(co_await api.setCandidateWebsite(123, std::nullopt));
    if (op == u"setCandidateStream")
        co_return candidateText(co_await api.setCandidateStream(123, u"http://s/live"_s));
    if (op == u"promoteCandidate")
        co_return candidateText(co_await api.promoteCandidate(123));
    if (op == u"bulkCandidates") {
        const QList<qint64> fids{3, 5, 9};
        const BulkResult r = co_await api.bulkCandidates(u"promote"_s, fids, u"ok"_s);
        // Joins the number of successes with the failure texts looked up by id, so "1|not
        // held|failed" means one success, a stated reason for 5 and the default text for 9.
        co_return QString::number(r.ok.size()) + u'|' + r.failed.value(5) + u'|' + r.failed.value(9);
    }
    if (op == u"listDups") {
        QStringList out;
        for (const DupGroup &g : co_await api.listDups(u"near_name"_s, 50, 0, u"jazz"_s, u"pending"_s))
            out << groupText(g);
        co_return out.join(u',');
    }
    if (op == u"dupStats") {
        QStringList out;
        for (const DupStat &s : co_await api.dupStats())
            out << s.klass + u'/' + s.status + u'=' + QString::number(s.groups);
        co_return out.join(u',');
    }
    if (op == u"dupMembers")
        co_return QString::number((co_await api.dupMembers(7)).size());
    if (op == u"confirmDup") {
        const QStringList exclude{u"u3"_s};
        co_return groupText(co_await api.confirmDup(7, u"u2"_s, exclude));
    }
    // With no canonical and no exclusions neither key is sent, which leaves the group as the
    // service proposed it.
    if (op == u"confirmDup as it is")
        co_return groupText(co_await api.confirmDup(7, std::nullopt, QStringList()));
    if (op == u"rejectDup")
        co_return groupText(co_await api.rejectDup(7, u"not one"_s));
    if (op == u"undoDup")
        co_return groupText(co_await api.undoDup(7));
    // The call returns nothing, so an empty text only says that it finished without an error.
    if (op == u"adopt") {
        const QStringList fields{u"homepage"_s};
        co_await api.adopt(u"u1"_s, fields, u"u2"_s);
        co_return QString();
    }
    if (op == u"listStations")
        co_return QString::number((co_await api.listStations(u"hidden"_s, 50, 50)).size());
    if (op == u"searchAllStations")
        co_return QString::number((co_await api.searchAllStations(u"radio 1"_s, 50, 0)).size());
    // The slash in the id must be escaped as a%2Fb; unescaped it would split the id into two path
    // segments.
    if (op == u"inspector")
        co_return compact(co_await api.inspector(u"a/b"_s));
    if (op == u"putOverride")
        {
        const QJsonObject fields{{u"name"_s, u"N"_s}};
        co_return compact(co_await api.putOverride(u"u1"_s, fields));
    }
    if (op == u"deleteOverride")
        co_return compact(co_await api.deleteOverride(u"u1"_s));
    if (op == u"promoteUserStation")
        co_return compact(co_await api.promoteUserStation(u"u1"_s));
    if (op == u"unpromoteUserStation") {
        co_await api.unpromoteUserStation(u"u1"_s);
        co_return QString();
    }
    // A row whose name matches no branch fails with that name in the message instead of passing
    // unnoticed.
    throw AppError(u"no such operation: "_s + op);
}

} // namespace

// Runs a real HTTP client against a local peer, while time limits follow a virtual clock that
// tests advance by hand. Most tests are tables: a _data function supplies the rows and the
// function of the same name checks one row at a time.
class TestAdminApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualScheduler> m_scheduler;
    std::unique_ptr<Peer> m_peer;
    std::shared_ptr<HttpClient> m_client;
    std::unique_ptr<AdminApi> m_api;

private Q_SLOTS:
    // Runs before each row, so requests and routes never carry over from one row to the next. The
    // scheduler comes first because the client is built on it, and the peer must be started before
    // its base URL is used.
    void init()
    {
        m_scheduler = std::make_unique<VirtualScheduler>();
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->start());
        m_client = std::make_shared<QtHttpClient>(*m_scheduler);
        m_api = std::make_unique<AdminApi>(m_peer->baseUrl(), m_client);
        m_api->setBearerToken(u"tok"_s);
    }
    // Tears down in the reverse order of init, so the client is released while the scheduler it
    // was given still exists.
    void cleanup()
    {
        m_api.reset();
        m_client.reset();
        m_peer.reset();
        m_scheduler.reset();
    }

    // An empty body column means the request must carry no body at all, while "{}" means it must
    // carry an empty object. The reads and DELETE rows expect the former, POST calls without
    // arguments the latter.
    void eachOperationSendsItsRequestAndReadsItsAnswer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        // The first argument serves as both the row's title and the operation name, so it must
        // match a branch of run exactly.
        const auto row = [](const char *op, const char *request, const QByteArray &body, const QByteArray &answer,
                            const char *result) {
            QTest::newRow(op) << QString::fromUtf8(op) << QByteArray(request) << body << answer << QString::fromUtf8(result);
        };
        // The second entry has a number for its status and lacks the other fields, to check that
        // one odd record neither fails the list nor drops out of it.
        const QByteArray candidates = "[" + kCandidate + sq(",{'fcc_facility_id':9,'status':7}]");
        row("isAdmin", "GET /api/admin/me", {}, sq("{'admin':true}"), "yes");
        row("overview", "GET /api/admin/overview", {}, sq("{'catalog':{'total':3}}"), "{\"catalog\":{\"total\":3}}");
        row("configDoc", "GET /api/admin/config", {}, sq("{'doc':{}}"), "{\"doc\":{}}");
        row("putConfigDoc", "PUT /api/admin/config", sq("{'ttlSeconds':60}"), sq("{'doc':{'ttlSeconds':60}}"),
            "{\"doc\":{\"ttlSeconds\":60}}");
        row("putConfigDoc forced", "PUT /api/admin/config?force=true", sq("{'ttlSeconds':60}"), sq("{'doc':{'ttlSeconds':60}}"),
            "{\"doc\":{\"ttlSeconds\":60}}");
        // A status that is no text reads as the default; a numeric text is a number.
        row("listCandidates", "GET /api/admin/candidates?limit=50&offset=100&q=k%20a%26b&status=resolved", {}, candidates,
            "123:resolved,9:new");
        row("listCandidates without q", "GET /api/admin/candidates?limit=50&offset=0&status=all", {}, "[]", "0");
        // The first count is a text and must read as 12; the second is missing and must read as 0.
        row("candidateStats", "GET /api/admin/candidates/stats", {}, sq("[{'status':'new','count':'12'},{'status':'x'}]"),
            "new=12,x=0");
        // A numeric detail reads as the text 404. The empty second entry still counts: its event
        // and actor are empty and its detail absent, which gives "//-".
        row("candidateLog", "GET /api/admin/candidates/123/log", {},
            sq("[{'at':'2027-01-01T00:00:00Z','event':'probe','actor':'resolver','detail':404},{}]"),
            "probe/resolver/404,//-");
        row("rejectCandidate", "POST /api/admin/candidates/123/reject", sq("{'notes':'dup'}"), kCandidate, "123:resolved");
        row("rejectCandidate without notes", "POST /api/admin/candidates/123/reject", "{}", kCandidate, "123:resolved");
        row("resolveCandidate", "POST /api/admin/candidates/123/resolve", "{}", kCandidate, "123:resolved");
        row("setCandidateWebsite", "PUT /api/admin/candidates/123/website", sq("{'url':'https://k.example'}"), kCandidate,
            "123:resolved");
        row("clearCandidateWebsite", "PUT /api/admin/candidates/123/website", sq("{'url':null}"), kCandidate, "123:resolved");
        row("setCandidateStream", "PUT /api/admin/candidates/123/stream", sq("{'url':'http://s/live'}"), kCandidate,
            "123:resolved");
        row("promoteCandidate", "POST /api/admin/candidates/123/promote", "{}", kCandidate, "123:resolved");
        // The failure for 9 carries no error text, so the result must fall back to "failed".
        row("bulkCandidates", "POST /api/admin/candidates/bulk", sq("{'action':'promote','fids':[3,5,9],'notes':'ok'}"),
            sq("{'ok':[3],'failed':[{'fid':5,'error':'not held'},{'fid':9}]}"), "1|not held|failed");
        row("listDups", "GET /api/admin/dups?class=near_name&limit=50&offset=0&q=jazz&status=pending", {}, "[" + kGroup + "]",
            "7:confirmed:1");
        row("dupStats", "GET /api/admin/dups/stats", {}, sq("[{'class':'exact_url','status':'pending','groups':4}]"),
            "exact_url/pending=4");
        row("dupMembers", "GET /api/admin/dups/7/members", {}, sq("[{'stationuuid':'u1'},{'stationuuid':'u2'}]"), "2");
        row("confirmDup", "POST /api/admin/dups/7/confirm", sq("{'canonical':'u2','exclude':['u3']}"), kGroup,
            "7:confirmed:1");
        row("confirmDup as it is", "POST /api/admin/dups/7/confirm", "{}", kGroup, "7:confirmed:1");
        row("rejectDup", "POST /api/admin/dups/7/reject", sq("{'notes':'not one'}"), kGroup, "7:confirmed:1");
        row("undoDup", "POST /api/admin/dups/7/undo", "{}", kGroup, "7:confirmed:1");
        // The answer is an empty body with status 200, which must count as success although it is
        // not JSON.
        row("adopt", "POST /api/admin/stations/u1/adopt", sq("{'from':'u2','fields':['homepage']}"), "", "");
        row("listStations", "GET /api/admin/stations/hidden?limit=50&offset=50", {}, sq("[{'stationuuid':'u1'}]"), "1");
        row("searchAllStations", "GET /api/admin/stations/search?limit=50&offset=0&q=radio%201", {}, "[]", "0");
        row("inspector", "GET /api/admin/stations/a%2Fb", {}, sq("{'raw':{}}"), "{\"raw\":{}}");
        row("putOverride", "PUT /api/admin/stations/u1/override", sq("{'name':'N'}"), sq("{'override':{'name':'N'}}"),
            "{\"override\":{\"name\":\"N\"}}");
        row("deleteOverride", "DELETE /api/admin/stations/u1/override", {}, "{}", "{}");
        row("promoteUserStation", "POST /api/admin/stations/u1/promote", "{}", sq("{'probe':{'status':'ok'}}"),
            "{\"probe\":{\"status\":\"ok\"}}");
        row("unpromoteUserStation", "DELETE /api/admin/stations/u1/promote", {}, "", "");
    }
    void eachOperationSendsItsRequestAndReadsItsAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        // Answers whatever path is asked for, so a wrong target shows up in the comparison below,
        // with both texts, and not as an unrelated refusal.
        m_peer->fallback([answer](const Peer::Request &) { return Peer::Reply::json(200, answer); });
        QCOMPARE(await(run(*m_api, operation)), result);
        // Exactly one request: a repeated or additional call would fail here even if the result
        // was right.
        QCOMPARE(m_peer->requests().size(), 1);
        const Peer::Request sent = m_peer->requests().constFirst();
        // Compares the target as sent, including its escapes and the order of the query
        // parameters.
        QCOMPARE(sent.method + ' ' + sent.target, request);
        QCOMPARE(sent.headers.value("Authorization"), std::optional<QByteArray>("Bearer tok"));
        // Bodies are compared as parsed JSON, so key order and spacing don't matter. The empty
        // case is split off because two texts that both fail to parse would compare as equal.
        if (body.isEmpty())
            QVERIFY(sent.body.isEmpty());
        else
            QCOMPARE(QJsonDocument::fromJson(sent.body), QJsonDocument::fromJson(body));
    }

    // Being signed out (401) and lacking the right (403) are both plain answers of no. A 500 says
    // nothing about the user, so it must come out as an error and not as a no.
    void whoIsAnAdministrator_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::newRow("yes") << 200 << u"yes"_s;
        QTest::newRow("signed out") << 401 << u"no"_s;
        QTest::newRow("not an administrator") << 403 << u"no"_s;
        QTest::newRow("a failure") << 500 << u"HTTP 500"_s;
    }
    void whoIsAnAdministrator()
    {
        QFETCH(int, status);
        QFETCH(QString, result);
        m_peer->route("GET", u"/api/admin/me"_s, Peer::Reply::json(status, sq("{'error':'nope'}")));
        QString got;
        // Folds a thrown error into the same text as a normal answer, so one column can expect
        // either "no" or "HTTP 500".
        try {
            got = await(run(*m_api, u"isAdmin"_s));
        } catch (const AppError &e) {
            got = e.message();
        }
        QCOMPARE(got, result);
    }

    // The message is the service's error field when that is a text, and otherwise "HTTP" with the
    // status. The last column tells whether the failure is an AdminApiException.
    void refusalsReadAsTheirText_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("adminError");
        QTest::newRow("the service's reason") << u"promoteCandidate"_s << 409 << QByteArray(sq("{'error':'not held'}"))
                                             << u"not held"_s << true;
        QTest::newRow("an HTML page") << u"rejectDup"_s << 502 << QByteArray("<html>bad gateway</html>") << u"HTTP 502"_s
                                      << true;
        // The error field is there but holds an object, so the message must fall back to the
        // status.
        QTest::newRow("an error that is no text") << u"overview"_s << 500 << QByteArray(sq("{'error':{'code':1}}"))
                                                  << u"HTTP 500"_s << true;
        QTest::newRow("a refused document") << u"putConfigDoc"_s << 400
                                            << QByteArray(sq("{'error':'version.minimum is not a version'}"))
                                            << u"version.minimum is not a version"_s << true;
        // Here the service does give a reason, yet the expected message is the bare status and the
        // error is not an AdminApiException. The editorial list in the next row does report its
        // reason, so the two kinds of list differ.
        QTest::newRow("a list reads the status only") << u"listDups"_s << 403 << QByteArray(sq("{'error':'admins only'}"))
                                                      << u"HTTP 403"_s << false;
        QTest::newRow("an editorial list") << u"listStations"_s << 404 << QByteArray(sq("{'error':'no such list'}"))
                                           << u"no such list"_s << true;
    }
    void refusalsReadAsTheirText()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(bool, adminError);
        // Every row is served as text/html, JSON ones too, so reading the reason must not depend
        // on the content type. The captures are copies because the peer keeps the handler after
        // this function returns.
        m_peer->fallback([=](const Peer::Request &) { return Peer::Reply::text(status, answer, "text/html"); });
        // Started rather than awaited, so that the failure is kept and its type can be checked as
        // well as its message.
        const auto outcome = start(run(*m_api, operation));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->errorMessage(), message);
        QCOMPARE(outcome->failedWith<AdminApiException>(), adminError);
        // Holds for both values of the column above, so code that handles HttpError covers either
        // kind of failure.
        QVERIFY(outcome->failedWith<HttpError>());
    }

    // Limits are in seconds of virtual time. Calls that are allowed to take longer have their own
    // limits, such as 240 for resolve against 30 for a plain read.
    void timeLimits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("limitS");
        QTest::newRow("a read") << u"listCandidates without q"_s << u"/api/admin/candidates"_s << 30;
        QTest::newRow("resolve") << u"resolveCandidate"_s << u"/api/admin/candidates/123/resolve"_s << 240;
        QTest::newRow("bulk") << u"bulkCandidates"_s << u"/api/admin/candidates/bulk"_s << 120;
        QTest::newRow("promote a user's station") << u"promoteUserStation"_s << u"/api/admin/stations/u1/promote"_s << 60;
    }
    void timeLimits()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(int, limitS);
        // The method is left empty because the rows mix GET and POST. The peer then holds the
        // request without answering, so only the time limit can end the call.
        m_peer->route("", path, Peer::Reply::stall());
        const auto outcome = start(run(*m_api, operation));
        // Waits until the request has arrived; moving the clock sooner could advance it before the
        // call's limit is running.
        QTRY_COMPARE(m_peer->requestsTo(path).size(), 1);
        // Stops one millisecond short of the limit: for 30 seconds the clock goes to 29,999 ms,
        // where the call must still be open, and the next single millisecond must end it.
        m_scheduler->advance(std::chrono::milliseconds(limitS * 1000 - 1));
        // Real time for the event loop, so that a limit which fired too early would be noticed by
        // the next check.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        m_scheduler->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(outcome->done);
        QVERIFY2(outcome->failedWith<TimeoutError>(), qPrintable(outcome->errorMessage()));
    }

    // Empty texts in the last two columns stand for an absent base call and an absent link.
    void candidatesDeriveTheirTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("baseCall");
        QTest::addColumn<QString>("fccLink");
        // KABC-FM keeps its suffix in the title but loses it in the base call and the link, and
        // 95.0 is shown as 95.
        QTest::newRow("FM with a suffix") << kCandidate << u"KABC-FM 95 FM"_s << u"KABC"_s
                                          << u"https://publicfiles.fcc.gov/fm-profile/KABC"_s;
        // The title is trimmed but keeps its lower case, while the base call is raised to WXYZ.
        // The link takes its am part from the band.
        QTest::newRow("a fraction stays") << sq("{'callsign':' wxyz ','frequency':'88.5','band':'am'}") << u"wxyz 88.5 am"_s
                                          << u"WXYZ"_s << u"https://publicfiles.fcc.gov/am-profile/WXYZ"_s;
        // With no callsign the label becomes the title, and there is neither a base call nor a
        // link.
        QTest::newRow("label without a band") << sq("{'label':'Radio X','frequency':101}") << u"Radio X"_s << QString()
                                              << QString();
        // A callsign that doesn't look like a call still serves as the title, but gives no base
        // call and so no link. The band alone is not added to the title.
        QTest::newRow("no call pattern") << sq("{'callsign':'radio-1','band':'FM'}") << u"radio-1"_s << QString() << QString();
    }
    void candidatesDeriveTheirTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, baseCall);
        QFETCH(QString, fccLink);
        const StationCandidate c = StationCandidate::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(c.title(), title);
        // Flattens an absent value to an empty text so that it can be compared with the table's
        // column.
        QCOMPARE(c.baseCall().value_or(QString()), baseCall);
        QCOMPARE(c.fccPublicFileLink() ? c.fccPublicFileLink()->toString() : QString(), fccLink);
    }

    void hintsAndPlace()
    {
        // The notes hold a word before the first hint and punctuation right after each URL. Both
        // hints must be found, with the trailing ")." and ";" cut off. The empty state must not
        // leave a separator after the city.
        const StationCandidate c = StationCandidate::fromJson(QJsonDocument::fromJson(
            sq("{'city':'Austin','state':'','wikidata_qid':'Q42','notes':'tried; hint: tunein https://t.in/s/1). hint: site http://k.example/live;'}"))
                                                                 .object());
        QCOMPARE(c.place(), u"Austin"_s);
        QCOMPARE(c.hints(), (QList<CandidateHint>{{u"tunein"_s, u"https://t.in/s/1"_s}, {u"site"_s, u"http://k.example/live"_s}}));
        QCOMPARE(c.wikidataLink()->toString(), u"https://www.wikidata.org/wiki/Q42"_s);
        QCOMPARE(candidateStatusLabel(u"resolved"_s), u"Held for review"_s);
        // A status without a label of its own is shown unchanged.
        QCOMPARE(candidateStatusLabel(u"odd"_s), u"odd"_s);
    }

    void countsAndTimes()
    {
        // A fixed moment in UTC keeps the results independent of the machine's clock and time
        // zone.
        const QDateTime now(QDate(2027, 1, 3), QTime(12, 0), Qt::UTC);
        QCOMPARE(admintext::count(1234567), u"1,234,567"_s);
        QCOMPARE(admintext::count(999), u"999"_s);
        QCOMPARE(admintext::ago(now.addSecs(-5 * 60), now), u"5 min ago"_s);
        // Ages are cut down to whole units, not rounded: 90 minutes is 1 h, and 49 hours below is
        // 2 days.
        QCOMPARE(admintext::ago(now.addSecs(-90 * 60), now), u"1 h ago"_s);
        QCOMPARE(admintext::ago(now.addSecs(-49 * 3600), now), u"2 days ago"_s);
        QCOMPARE(admintext::ago(std::nullopt, now), u"never"_s);
    }

    // Builds the cards from one complete snapshot and checks values that must be summed, sorted or
    // left out. Lines are addressed by position, so adding or moving a line in a card means
    // changing the indexes here.
    void theOverviewCards()
    {
        const QDateTime now(QDate(2027, 1, 3), QTime(12, 0), Qt::UTC);
        const QJsonObject overview = QJsonDocument::fromJson(sq(
            "{'generated_at':'2027-01-03T11:58:00Z',"
            "'dups':[{'class':'exact_url','status':'pending','groups':2},{'class':'near_name','status':'pending','groups':1000},"
            "{'class':'near_name','status':'confirmed','groups':5}],"
            "'candidates':{'by_status':[{'status':'resolved','count':0},{'status':'new','count':7}],'promoted_24h':2,'matched_24h':1,'held_24h':0},"
            "'catalog':{'total':1234567,'listed':1200000,'sources':[{'source':'us-seed','total':10,'listed':8}],"
            "'unlisted_by':[{'reason':'hidden','count':3},{'reason':'health:timeout','count':10},{'reason':'health:404','count':20},"
            "{'reason':'upstream:failed','count':1},{'reason':'upstream:unknown','count':2}]},"
            "'overrides':{'count':4,'updated_at':'2027-01-03T10:30:00Z'},"
            "'health':{'by_status':[{'status':'ok','count':50},{'status':'timeout','count':3}],'last_checked_at':'2027-01-01T11:00:00Z','checked_24h':9}}")).object();
        const QList<OverviewCard> cards = overviewCards(overview, now);
        // A wrong count ends the test here, before the indexes below could reach past the list.
        QCOMPARE(cards.size(), 4);
        const OverviewLine dups = cards[0].lines[0];
        // 2 and 1,000 pending groups make 1,002; the 5 confirmed ones are left out.
        QCOMPARE(dups.value, u"1,002"_s);
        QCOMPARE(dups.detail, u"groups pending · Same stream, same name: 2 · Near-identical name, different URL: 1,000"_s);
        QCOMPARE(dups.route, u"/admin/dups"_s);
        QCOMPARE(cards[0].lines[1].route, QString()); // nothing held: the line opens nothing
        QCOMPARE(cards[1].lines[0].value, u"1,234,567"_s);
        QCOMPARE(cards[1].lines[1].label, u"Wikidata / FCC seed"_s);
        // Total less listed: 1,234,567 − 1,200,000 = 34,567, shown with a true minus sign and a
        // space.
        QCOMPARE(cards[1].lines[2].value, u"− 34,567"_s);
        // Reasons that begin with "health:" are folded into one line: 10 + 20 = 30. Its detail
        // lists them with the larger count first, not in the order received.
        QCOMPARE(cards[1].lines[5].value, u"30"_s);
        QCOMPARE(cards[1].lines[5].detail, u"health:404 20 · health:timeout 10"_s);
        // The upstream reasons are folded in the same way: 1 + 2 = 3.
        QCOMPARE(cards[1].lines[6].value, u"3"_s);
        // From 10:30 to 12:00 is 90 minutes, which reads as 1 h.
        QCOMPARE(cards[1].lines.last().detail, u"last change 1 h ago"_s);
        // Counts the statuses other than ok, here the 3 timeouts.
        QCOMPARE(cards[2].lines[0].detail, u"3 not OK"_s);
        QCOMPARE(cards[2].lines.last().value, u"2 days ago"_s);
        // The snapshot names no last activity for candidates, which must read as never and not
        // fail.
        QCOMPARE(cards[3].lines[0].detail, u"1 matched · 0 held · last activity never"_s);
        QCOMPARE(overviewSnapshot(overview, now), u"snapshot 2 min ago"_s);
    }
};

// Runs the tests with a core application: the event loop the network calls need is there, but no
// display is required.
QTEST_GUILESS_MAIN(TestAdminApi)
#include "tst_admin_api.moc"
