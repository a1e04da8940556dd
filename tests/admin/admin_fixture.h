/*
 * Answers administration requests from two in-memory lists and records the changes they ask for. A
 * request from the app reaches the handler AdminFixture installs, which passes paths under
 * /api/admin to AdminService::answer and gives other paths an empty list. The answer is picked by
 * path, changes are written back into the same lists, and a later list request shows them. Tests
 * fill the lists before the app asks for them, then check the lists, the recorded calls or the
 * clipboard texts.
 */
#pragma once

// The administration's world for controller and screen tests: the app's registry signed in as an
// administrator, and a scripted service that keeps candidates and duplicate groups in memory
// and answers the queue's calls the way the service does.
#include "account/account_providers.h"
#include "admin/admin_providers.h"
#include "test_json.h"
#include "ui_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace wavelorn::testing {

// Keeps the copied texts in order, repeats included, so a test can check what was copied and how
// often.
class RecordingClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override { texts << text; }
    QStringList texts;
};

// Holds the scripted state. Tests may read and change the lists directly, and the next answer is
// built from what they then hold.
struct AdminService
{
    QList<QJsonObject> candidates;
    QList<QJsonObject> groups;
    // A duplicate decision also has a space and its raw request body after the path. It is
    // recorded before its group is looked up, so a decision on an unknown id still appears here,
    // while a single-candidate change on an unknown id does not.
    QList<QByteArray> calls; // "METHOD /path" of every change

    // Derives the fields from the id: 12 gives callsign K12, frequency 92.1 and a stream ending in
    // /k12. Frequencies repeat after ten ids, so they don't identify a candidate.
    static QJsonObject candidate(int fid, const QString &status, bool withStream = true)
    {
        QJsonObject c{{QStringLiteral("fcc_facility_id"), fid},
                      {QStringLiteral("callsign"), QStringLiteral("K%1").arg(fid)},
                      {QStringLiteral("frequency"), QStringLiteral("9%1.1").arg(fid % 10)},
                      {QStringLiteral("band"), QStringLiteral("FM")},
                      {QStringLiteral("status"), status},
                      {QStringLiteral("icy_name"), QStringLiteral("Network feed")}};
        // Without a stream the key is left out altogether, not set to an empty text.
        if (withStream)
            c.insert(QStringLiteral("stream_url"), QStringLiteral("http://127.0.0.1:9/k%1").arg(fid));
        return c;
    }

    ScriptedHttpPeer::Reply answer(const ScriptedHttpPeer::Request &r)
    {
        using Reply = ScriptedHttpPeer::Reply;
        // /api/admin/candidates/12/promote splits into five parts: index 2 is the kind, 3 the id
        // and 4 the action.
        const QStringList parts = r.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (r.path == QLatin1String("/api/admin/me"))
            return Reply::json(200, "{}");
        // A fixed count, independent of how many candidates the list holds.
        if (r.path == QLatin1String("/api/admin/candidates/stats"))
            return Reply::json(200, sq("[{'status':'resolved','count':60}]"));
        if (r.path == QLatin1String("/api/admin/candidates")) {
            const QString status = r.query.queryItemValue(QStringLiteral("status"));
            QJsonArray page;
            // A missing limit reads as 0 and gives an empty page; a missing offset reads as 0 and
            // skips nothing.
            const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt();
            int skip = r.query.queryItemValue(QStringLiteral("offset")).toInt();
            for (const QJsonObject &c : std::as_const(candidates)) {
                // The filter runs before the skip, so the offset counts matching candidates only.
                // With five matches, offset 2 and limit 2 give the third and fourth.
                if (status != QLatin1String("all") && c.value(QLatin1String("status")).toString() != status)
                    continue;
                if (skip-- > 0)
                    continue;
                if (page.size() < limit)
                    page.append(c);
            }
            return Reply::json(200, QJsonDocument(page).toJson());
        }
        if (r.path == QLatin1String("/api/admin/candidates/bulk")) {
            calls << r.method + ' ' + r.path.toUtf8();
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            QJsonArray ok, failed;
            for (const QJsonValue &fid : body.value(QLatin1String("fids")).toArray()) {
                QJsonObject *c = find(fid.toInt());
                // Promotion needs the status resolved. A candidate that is unknown or has another
                // status goes to the failed list and the loop goes on, so one answer can carry
                // both outcomes.
                if (body.value(QLatin1String("action")).toString() == QLatin1String("promote")
                    && (!c || c->value(QLatin1String("status")).toString() != QLatin1String("resolved"))) {
                    failed.append(QJsonObject{{QStringLiteral("fid"), fid}, {QStringLiteral("error"), QStringLiteral("not held")}});
                    continue;
                }
                c->insert(QStringLiteral("status"),
                          body.value(QLatin1String("action")).toString() == QLatin1String("promote") ? QStringLiteral("promoted")
                                                                                               : QStringLiteral("rejected"));
                ok.append(fid);
            }
            return Reply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("failed"), failed}}).toJson());
        }
        if (parts.size() == 5 && parts[2] == QLatin1String("candidates")) {
            QJsonObject *c = find(parts[3].toInt());
            if (!c)
                return Reply::json(404, sq("{'error':'no such candidate'}"));
            const QString action = parts[4];
            // Reading the log returns before the call is recorded, which keeps reads out of the
            // list of changes.
            if (action == QLatin1String("log"))
                return Reply::json(200, sq("[{'at':'2027-01-01T10:00:00Z','event':'probe','actor':'resolver','detail':'404'},"
                                           "{'at':'2027-01-02T10:00:00Z','event':'held','actor':'dev'}]"));
            calls << r.method + ' ' + r.path.toUtf8();
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // The single route promotes whatever the status was, unlike the bulk route. An action
            // not named here, such as resolve, is recorded and answered with the unchanged
            // candidate.
            if (action == QLatin1String("promote"))
                c->insert(QStringLiteral("status"), QStringLiteral("promoted"));
            else if (action == QLatin1String("reject"))
                c->insert(QStringLiteral("status"), QStringLiteral("rejected"));
            else if (action == QLatin1String("stream"))
                c->insert(QStringLiteral("stream_url"), body.value(QLatin1String("url")));
            return Reply::json(200, QJsonDocument(*c).toJson());
        }
        if (r.path == QLatin1String("/api/admin/dups/stats"))
            return Reply::json(200, "[]");
        // Filters and paging are ignored here: the whole list is the answer.
        if (r.path == QLatin1String("/api/admin/dups")) {
            QJsonArray page;
            for (const QJsonObject &g : std::as_const(groups))
                page.append(g);
            return Reply::json(200, QJsonDocument(page).toJson());
        }
        // Must come before the next branch, which matches the same five-part shape and would
        // record this read as a change and mark the group rejected.
        if (parts.size() == 5 && parts[2] == QLatin1String("dups") && parts[4] == QLatin1String("members"))
            return Reply::json(200, sq("[{'stationuuid':'a1','name':'Station a','homepage':'http://a.example','votes':4},"
                                       "{'stationuuid':'b1','name':'Station b','homepage':'http://b.example','geo_lat':1.5,'geo_long':2}]"));
        if (parts.size() == 5 && parts[2] == QLatin1String("dups")) {
            calls << r.method + ' ' + r.path.toUtf8() + ' ' + r.body;
            // Iterates by reference so that the new status lands in the stored group and the next
            // list shows it.
            for (QJsonObject &g : groups) {
                if (g.value(QLatin1String("id")).toInt() != parts[3].toInt())
                    continue;
                const QString action = parts[4];
                g.insert(QStringLiteral("status"), action == QLatin1String("confirm") ? QStringLiteral("confirmed")
                                                   : action == QLatin1String("undo")  ? QStringLiteral("undone")
                                                                                      : QStringLiteral("rejected"));
                return Reply::json(200, QJsonDocument(g).toJson());
            }
            return Reply::json(404, sq("{'error':'no such group'}"));
        }
        return Reply::json(404, sq("{'error':'not found'}"));
    }

    // Returns a pointer into the list, or null for an unknown id. It is good only until the list
    // is next added to or removed from. With duplicate ids the first one wins.
    QJsonObject *find(int fid)
    {
        for (QJsonObject &c : candidates)
            if (c.value(QLatin1String("fcc_facility_id")).toInt() == fid)
                return &c;
        return nullptr;
    }

    // Builds a group of three whose canonical is its first member: id 7 gives members a7, b7 and
    // c7 with canonical a7. Names and URLs don't depend on the id, so they repeat from group to
    // group.
    static QJsonObject group(int id, const QString &status)
    {
        QJsonArray members;
        for (const char *uuid : {"a", "b", "c"})
            members.append(QJsonObject{{QStringLiteral("stationuuid"), QStringLiteral("%1%2").arg(QLatin1String(uuid)).arg(id)},
                                       {QStringLiteral("name"), QStringLiteral("Station %1").arg(QLatin1String(uuid))},
                                       {QStringLiteral("url"), QStringLiteral("http://h/%1").arg(QLatin1String(uuid))}});
        return {{QStringLiteral("id"), id},
                {QStringLiteral("class"), QStringLiteral("exact_url_named")},
                {QStringLiteral("canonical"), QStringLiteral("a%1").arg(id)},
                {QStringLiteral("status"), status},
                {QStringLiteral("members"), members}};
    }
};

// The request handler captures this object's address, so a fixture must stay where it was built.
// The service is declared before the UI fixture and is therefore destroyed after it.
struct AdminFixture
{
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    AdminService admin;
    UiFixture f;

    explicit AdminFixture(QSize size = {720, 900}) : f({}, size)
    {
        // The platform set is the fixture's; the clipboard joins it.
        auto platform = std::const_pointer_cast<PlatformServices>(f.registry->read(platformProvider));
        platform->clipboard = clipboard;
        // Installed before signing in, so that requests set off by the sign-in already meet the
        // scripted answers.
        f.service.fallback([this](const ScriptedHttpPeer::Request &r) {
            if (r.path.startsWith(QLatin1String("/api/admin")))
                return admin.answer(r);
            return ScriptedHttpPeer::Reply::json(200, "[]");
        });
        f.registry->read(storeProvider.notifier())->setOidcTokens(QStringLiteral("access"), std::nullopt,
                                                                  QStringLiteral("refresh"));
        f.ui->settle();
    }

    // Ids run from 1 to n on each call, so a second call adds the same ids again, and lookups by
    // id then find the earlier ones.
    void fillCandidates(int n, const QString &status = QStringLiteral("resolved"))
    {
        for (int i = 1; i <= n; ++i)
            admin.candidates << AdminService::candidate(i, status);
    }
};

} // namespace wavelorn::testing
