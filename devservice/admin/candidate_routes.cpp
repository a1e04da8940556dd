/*
 * Translates the candidate endpoints into calls on CandidateStore for reading and CandidateDesk
 * for actions. Handlers establish the user first, then bring path, query and body into checked
 * values with the helpers here, which throw a 400 for bad input. The user's name goes along with
 * each action and ends up in the candidate's log. Single actions let an ApiError end the request,
 * while the bulk run catches it for each id and reports it beside the successes.
 */
#include "admin/admin_access.h"
#include "admin/admin_routes.h"
#include "admin/candidate_desk.h"
#include "admin/candidate_store.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

#include <QJsonArray>

#include <algorithm>
#include <chrono>

namespace wavelorn::devservice {

namespace {

// Caps the ids in one request, counted before duplicates are dropped.
constexpr int kMaxBulk = 500;
// Each add probes a stream; the whole run stays within the time a client waits for it.
constexpr std::chrono::seconds kBulkBudget{100};

// Accepts plain digits only, so a sign, a space or a decimal point is refused. Twelve digits at
// most keep std::stoll within range, and also fit the twelve-digit tail that candidateStationId
// makes from the fid.
std::int64_t fidOf(const std::string &text)
{
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        throw ApiError(400, "the candidate id must be a whole number");
    return std::stoll(text);
}

// A missing key and an explicit null both mean empty text, so optional fields need no special case
// in the handlers. Trimming comes before the length check, so surrounding spaces do not count
// towards the limit, which is in UTF-16 units.
std::string bodyText(const QJsonObject &body, const char *key, qsizetype max)
{
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw ApiError(400, std::string("'") + key + "' must be a text");
    const QString text = value.toString().trimmed();
    if (text.size() > max)
        throw ApiError(400, std::string("'") + key + "' is too long");
    return text.toStdString();
}

// Accepts ids as JSON numbers or as digit strings and returns them sorted without repeats. The
// list [7, "007", 3] becomes 3, 7.
std::vector<std::int64_t> fidsOf(const QJsonValue &value)
{
    if (!value.isArray() || value.toArray().isEmpty())
        throw ApiError(400, "'fids' must be a list of candidate ids");
    if (value.toArray().size() > kMaxBulk)
        throw ApiError(400, "'fids' may hold at most " + std::to_string(kMaxBulk) + " ids");
    std::vector<std::int64_t> fids;
    for (const QJsonValue &item : value.toArray()) {
        // For a number with a fraction toInteger() gives 0, so 3.5 fails the comparison and falls
        // through to the 400. Negative numbers fail the last test and end there as well.
        if (item.isDouble() && item.toDouble() == double(item.toInteger()) && item.toInteger() >= 0)
            fids.push_back(item.toInteger());
        else if (item.isString())
            fids.push_back(fidOf(item.toString().toStdString()));
        else
            throw ApiError(400, "'fids' must hold whole numbers");
    }
    // std::unique only removes neighbours, so the sort has to come first. Without it a repeated id
    // would run twice, and the second run would meet a candidate whose state had already changed.
    std::sort(fids.begin(), fids.end());
    fids.erase(std::unique(fids.begin(), fids.end()), fids.end());
    return fids;
}

} // namespace

void addCandidateRoutes(Router &router, AdminContext &admin)
{
    router.add("GET", "/api/admin/candidates", [&admin](const auto &req, auto &res, const auto &) {
        admin.access.require(req);
        // With no status given the list shows the held candidates, the ones waiting for a
        // decision.
        const std::string status = queryText(req, "status", 20).value_or(std::string("resolved"));
        const auto &known = CandidateStore::statuses();
        // "all" is a filter word rather than a stored status, so it is allowed apart from the
        // store's list.
        if (status != "all" && std::find(known.begin(), known.end(), status) == known.end())
            throw ApiError(400, "'status' must be all, resolved, new, unresolved, promoted, matched or rejected");
        const Page page = queryPage(req, 50);
        sendJson(res, 200, admin.candidates.list(status, queryText(req, "q", 200).value_or(std::string()), page.limit, page.offset));
    });

    router.add("GET", "/api/admin/candidates/stats", [&admin](const auto &req, auto &res, const auto &) {
        admin.access.require(req);
        sendJson(res, 200, admin.candidates.stats());
    });

    router.add("GET", "/api/admin/candidates/{fid}/log", [&admin](const auto &req, auto &res, const PathParams &p) {
        admin.access.require(req);
        const std::int64_t fid = fidOf(p[0]);
        // The lookup separates an unknown candidate, answered with 404, from a known one whose log
        // would simply be empty.
        if (!admin.candidates.find(fid))
            throw ApiError(404, "no such candidate");
        sendJson(res, 200, admin.candidates.log(fid));
    });

    // Runs one action over many candidates and answers 200 even when some fail, so a client has to
    // read 'failed'. An id whose action ends normally or in an ApiError lands in exactly one of
    // the two lists.
    router.add("POST", "/api/admin/candidates/bulk", [&admin](const auto &req, auto &res, const auto &) {
        const Principal user = admin.access.require(req);
        const QJsonObject body = jsonBody(req);
        const std::string action = bodyText(body, "action", 20);
        if (action != "reject" && action != "promote")
            throw ApiError(400, "'action' must be reject or promote");
        const std::vector<std::int64_t> fids = fidsOf(body.value(QLatin1String("fids")));
        const std::string notes = bodyText(body, "notes", 2000);
        QJsonArray ok, failed;
        // A steady clock is used because a change of the system time must not stretch or cut the
        // run.
        const auto deadline = std::chrono::steady_clock::now() + kBulkBudget;
        for (std::int64_t fid : fids) {
            // The deadline is tested between candidates, so one already started runs to its end.
            // Later ids are still walked through and listed as not tried. As the ids are sorted,
            // it is the highest ones that miss out.
            if (std::chrono::steady_clock::now() >= deadline) {
                failed.append(QJsonObject{{QStringLiteral("fid"), qint64(fid)},
                                          {QStringLiteral("error"), QStringLiteral("not tried: the run ran out of time")}});
                continue;
            }
            try {
                if (action == "reject")
                    admin.desk.reject(fid, notes, user.username);
                else
                    admin.desk.promote(fid, user.username);
                ok.append(qint64(fid));
            } catch (const ApiError &error) {
                failed.append(QJsonObject{{QStringLiteral("fid"), qint64(fid)}, {QStringLiteral("error"), qs(error.what())}});
            }
        }
        sendJson(res, 200, QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("failed"), failed}});
    });

    router.add("POST", "/api/admin/candidates/{fid}/reject", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        // A body without 'notes' is accepted and rejects the candidate with its earlier notes
        // kept.
        sendJson(res, 200, admin.desk.reject(fidOf(p[0]), bodyText(jsonBody(req), "notes", 2000), user.username));
    });

    router.add("POST", "/api/admin/candidates/{fid}/resolve", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        sendJson(res, 200, admin.desk.resolve(fidOf(p[0]), user.username));
    });

    router.add("PUT", "/api/admin/candidates/{fid}/website", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        // A missing, null or blank 'url' arrives as empty text, which clears the website override.
        sendJson(res, 200, admin.desk.setWebsite(fidOf(p[0]), bodyText(jsonBody(req), "url", 2048), user.username));
    });

    router.add("PUT", "/api/admin/candidates/{fid}/stream", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        // The answer waits for a stream probe, and the candidate may come back promoted or matched
        // rather than merely changed.
        sendJson(res, 200, admin.desk.setStream(fidOf(p[0]), bodyText(jsonBody(req), "url", 2048), user.username));
    });

    router.add("POST", "/api/admin/candidates/{fid}/promote", [&admin](const auto &req, auto &res, const PathParams &p) {
        const Principal user = admin.access.require(req);
        sendJson(res, 200, admin.desk.promote(fidOf(p[0]), user.username));
    });
}

} // namespace wavelorn::devservice
