/*
 * Registers one route that accepts feedback and one that lists it for the test admin. A submission
 * passes the optional sign-in check, then the field checks, and reaches the store only when all of
 * them hold; bad input leaves the handler as an ApiError. Both handlers keep references to the
 * objects passed in, so those must outlive the router's use of them.
 */
#include "feedback/feedback_routes.h"

#include "account/bearer_auth.h"
#include "faults/admin_auth.h"
#include "feedback/feedback_store.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"

namespace wavelorn::devservice {

namespace {

// The form takes 5,000 characters; the other fields are what the app fills in itself.
constexpr qsizetype kMaxMessage = 5000;

std::string textField(const QJsonObject &body, const char *name, qsizetype maxCharacters)
{
    // A missing or null field counts as empty text; any other non-string value is refused with
    // 400.
    const QJsonValue value = body.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw ApiError(400, std::string("'") + name + "' must be a text");
    const QString text = value.toString();
    // Counts code points, not QString's UTF-16 units, so an emoji outside the basic plane counts
    // as one character instead of two.
    if (text.toUcs4().size() > maxCharacters)
        throw ApiError(400, std::string("'") + name + "' is longer than " + std::to_string(maxCharacters) + " characters");
    return text.toStdString();
}

QJsonObject entryJson(const FeedbackEntry &e)
{
    // Shows only whether a subject was stored, not the subject itself.
    return QJsonObject{{QStringLiteral("id"), qint64(e.id)},
                       {QStringLiteral("createdAt"), qint64(e.createdAt)},
                       {QStringLiteral("signedIn"), !e.subject.empty()},
                       {QStringLiteral("message"), qs(e.message)},
                       {QStringLiteral("contact"), qs(e.contact)},
                       {QStringLiteral("appVersion"), qs(e.appVersion)},
                       {QStringLiteral("platform"), qs(e.platform)},
                       {QStringLiteral("deviceInfo"), qs(e.deviceInfo)}};
}

} // namespace

void addFeedbackRoutes(Router &router, FeedbackStore &feedback, TokenService &tokens, const std::string &adminToken)
{
    router.add("POST", "/api/feedback", [&feedback, &tokens](const auto &req, auto &res, const auto &) {
        FeedbackEntry entry;
        // Listeners who are signed out may write too.
        if (req.has_header("Authorization") || req.has_param("session"))
            entry.subject = requireUser(req, tokens).subject;
        const QJsonObject body = jsonBody(req);
        entry.message = textField(body, "message", kMaxMessage);
        // Trimming serves this test only; the message is stored with its surrounding whitespace.
        if (QString::fromStdString(entry.message).trimmed().isEmpty())
            throw ApiError(400, "'message' must not be empty");
        entry.contact = textField(body, "contact", 320);
        entry.appVersion = textField(body, "appVersion", 100);
        entry.platform = textField(body, "platform", 100);
        entry.deviceInfo = textField(body, "deviceInfo", 1000);
        const std::int64_t id = feedback.add(entry);
        sendJson(res, 201, QJsonObject{{QStringLiteral("id"), qint64(id)}});
    });

    // The token is captured by value, so this handler has its own copy after the caller's string
    // is gone.
    router.add("GET", "/_dev/feedback", [&feedback, adminToken](const auto &req, auto &res, const auto &) {
        requireAdmin(req, adminToken);
        QJsonArray out;
        for (const FeedbackEntry &entry : feedback.recent(queryInt(req, "limit", 100, 1, 1000)))
            out.append(entryJson(entry));
        sendJson(res, 200, out);
    });
}

} // namespace wavelorn::devservice
