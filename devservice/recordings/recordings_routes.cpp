/*
 * Registers the routes under /api/recordings and maps requests to store calls made for the
 * signed-in caller. A handler that touches recordings identifies the user first, passes that
 * subject as the owner, and turns a missing row or folder into an ApiError. Listing, search and
 * bulk changes sit on fixed paths, while upload, change and delete share the {id} pattern, so the
 * order of registration matters. The handlers hold copies of RecordingsContext, which still refer
 * to the same shared stores.
 */
#include "recordings/recordings_routes.h"

#include "account/bearer_auth.h"
#include "http/api_error.h"
#include "http/http_server.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "recordings/recording_audio_routes.h"
#include "recordings/recording_fields.h"
#include "recordings/recording_folder_routes.h"
#include "recordings/recording_search.h"
#include "recordings/recording_upload.h"
#include "recordings/recordings_store.h"

namespace wavelorn::devservice {

namespace {

// Limits the rows the database hands over, before findInRecording() drops those without a real
// match, so a reply can hold fewer hits than this.
constexpr int kMaxSearchHits = 200;
constexpr qsizetype kMinQueryChars = 2;

std::string pathRecordingId(const std::string &text)
{
    const auto id = recordingId(text);
    if (!id)
        throw ApiError(400, "a recording id is a UUID");
    return *id;
}

void addListingRoutes(Router &router, const RecordingsContext &ctx)
{
    router.add("GET", "/api/recordings", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        QJsonArray out;
        for (const Recording &recording : ctx.store.list(user.subject))
            out.append(recordingJson(recording));
        sendJson(res, 200, out);
    });

    router.add("GET", "/api/recordings/search", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        const QString query = qs(queryText(req, "q").value_or(std::string())).trimmed();
        QJsonArray hits;
        // Too short a query is no error: a missing q, blanks or a single letter get 200 with an
        // empty list. The size is that of the trimmed text.
        if (query.size() >= kMinQueryChars) {
            // Made from the same trimmed text that findInRecording() looks for, so both steps
            // search for one thing.
            const std::string pattern = containsPattern(query.toStdString());
            for (const Recording &recording : ctx.store.matching(user.subject, pattern, kMaxSearchHits)) {
                // LIKE only narrows the rows down (it also matches across the tags' JSON).
                if (const auto hit = findInRecording(recording, query))
                    hits.append(QJsonObject{{QStringLiteral("id"), qs(recording.id)},
                                            {QStringLiteral("snippet"), hit->snippet},
                                            {QStringLiteral("matchedIn"), qs(hit->matchedIn)}});
            }
        }
        sendJson(res, 200, hits);
    });

    router.add("POST", "/api/recordings/bulk", [ctx](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, ctx.tokens);
        const BulkChange change = bulkChange(jsonBody(req));
        int applied = 0;
        // The two branches count differently: a removal counts deleted rows, a change counts the
        // recordings that came out different. Ids that are not the caller's are passed over in
        // both, so applied may be less than the number of ids sent.
        if (change.remove) {
            applied = ctx.store.removeMany(user.subject, change.ids);
        } else {
            const auto changed = ctx.store.changeMany(user.subject, change);
            // nullopt is a refused folder, with nothing changed; 0 is a valid count and goes out
            // as 200.
            if (!changed)
                throw ApiError(400, "'folderId' names no folder of yours");
            applied = *changed;
        }
        sendJson(res, 200, QJsonObject{{QStringLiteral("applied"), applied}});
    });

    // Schedules come later; until then the name must not pass for a recording id (a 405).
    for (const char *method : {"GET", "POST"}) {
        router.add(method, "/api/recordings/schedules", [](const auto &req, auto &, const auto &) {
            throw ApiError(404, "no such endpoint: " + req.path);
        });
    }
}

void addRecordingChangeRoutes(Router &router, HttpServer &server, const RecordingsContext &ctx)
{
    // One handler serves both PUT routes, so a request without a body meets the same checks and
    // error texts as a real upload.
    const UploadHandler upload = recordingUploadHandler(ctx.store, ctx.files, ctx.tokens, ctx.uploads);
    server.addUploadRoute("PUT", "/api/recordings/{id}", ctx.maxUploadBytes, upload);
    // A PUT without any body is answered before the upload route would see it.
    router.add("PUT", "/api/recordings/{id}", [upload](const auto &req, auto &res, const PathParams &p) {
        // Stands for an empty body: read succeeds at once without passing on a byte, so the
        // handler finds no metadata part and refuses the request, unless an earlier check already
        // has.
        UploadBody none;
        none.contentType = req.get_header_value("Content-Type");
        none.read = [](const UploadBody::Receiver &) { return true; };
        upload(req, res, p, none);
    });

    router.add("PATCH", "/api/recordings/{id}", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, ctx.tokens);
        const std::string id = pathRecordingId(p[0]);
        // The body is parsed before the lookup, so a malformed patch is reported even when the
        // recording does not exist.
        const RecordingPatch patch = recordingPatch(jsonBody(req));
        Recording updated;
        // updated is filled only for Updated; the other results throw before it is used.
        switch (ctx.store.update(user.subject, id, patch, updated)) {
        case RecordingsStore::UpdateResult::NotFound: throw ApiError(404, "you have no recording with this id");
        case RecordingsStore::UpdateResult::NoSuchFolder: throw ApiError(400, "'folderId' names no folder of yours");
        case RecordingsStore::UpdateResult::Updated: break;
        }
        sendJson(res, 200, recordingJson(updated));
    });

    router.add("DELETE", "/api/recordings/{id}", [ctx](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, ctx.tokens);
        // An id of another owner gives the same 404 as an unknown one, so the reply does not tell
        // that it exists.
        if (!ctx.store.remove(user.subject, pathRecordingId(p[0])))
            throw ApiError(404, "you have no recording with this id");
        // A 204 has no body, hence no sendJson() here.
        res.status = 204;
    });
}

} // namespace

void addRecordingRoutes(Router &router, HttpServer &server, const RecordingsContext &context)
{
    // Fixed names ("folders", "search", "bulk") first: the router takes the first pattern that fits.
    addRecordingFolderRoutes(router, context.folders, context.tokens);
    addListingRoutes(router, context);
    addRecordingChangeRoutes(router, server, context);
    addRecordingAudioRoutes(router, context.store, context.files, context.tokens, context.signer, context.serviceUrl);
}

} // namespace wavelorn::devservice
