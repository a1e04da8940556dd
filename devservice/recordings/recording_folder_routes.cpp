/*
 * Turns HTTP requests on the folder tree into calls on the folder store, and the outcomes into
 * JSON or an ApiError. Handlers settle who the caller is first, then check ids and body fields,
 * and only then reach the store, with the caller's subject as the owner. A create or update comes
 * back as a Result that refuseFolderChange() turns into a thrown status, so the reply after it is
 * sent just for a change that was made. Store and token service are captured by reference and must
 * outlive the handlers.
 */
#include "recordings/recording_folder_routes.h"

#include "account/bearer_auth.h"
#include "http/api_error.h"
#include "http/json_reply.h"
#include "http/router.h"
#include "recordings/recording_fields.h"
#include "recordings/recording_folders_store.h"

namespace wavelorn::devservice {

namespace {

std::string pathFolderId(const std::string &text)
{
    const auto id = recordingId(text);
    if (!id)
        throw ApiError(400, "a folder id is a UUID");
    return *id;
}

// Returns only for Done; the other results leave by exception. There is no default case, so a
// compiler that warns of unhandled enumerators can point at a Result added later.
void refuseFolderChange(RecordingFoldersStore::Result result)
{
    switch (result) {
    case RecordingFoldersStore::Result::Done: return;
    case RecordingFoldersStore::Result::NotFound: throw ApiError(404, "you have no folder with this id");
    case RecordingFoldersStore::Result::NoSuchParent: throw ApiError(400, "'parentId' names no folder of yours");
    case RecordingFoldersStore::Result::Cycle:
        throw ApiError(409, "a folder cannot move into itself or into a folder inside it");
    case RecordingFoldersStore::Result::Full:
        throw ApiError(409, "you keep " + std::to_string(RecordingFoldersStore::kMaxPerOwner)
                                + " folders already, the most there is room for");
    }
}

} // namespace

void addRecordingFolderRoutes(Router &router, RecordingFoldersStore &folders, TokenService &tokens)
{
    router.add("GET", "/api/recordings/folders", [&folders, &tokens](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        QJsonArray out;
        for (const RecordingFolder &folder : folders.list(user.subject))
            out.append(folderJson(folder));
        sendJson(res, 200, out);
    });

    router.add("POST", "/api/recordings/folders", [&folders, &tokens](const auto &req, auto &res, const auto &) {
        const Principal user = requireUser(req, tokens);
        const QJsonObject body = jsonBody(req);
        const std::string name = folderName(body.value(QStringLiteral("name")));
        // No parentId becomes "", which the store takes as the root.
        const std::string parent = folderIdField(body, "parentId").value_or(std::string());
        RecordingFolder created;
        refuseFolderChange(folders.create(user.subject, name, parent, created));
        sendJson(res, 201, folderJson(created));
    });

    router.add("PATCH", "/api/recordings/folders/{id}", [&folders, &tokens](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, tokens);
        const std::string id = pathFolderId(p[0]);
        const QJsonObject body = jsonBody(req);
        std::optional<std::string> name;
        if (body.contains(QStringLiteral("name")))
            name = folderName(body.value(QStringLiteral("name")));
        // Three cases: nullopt leaves the folder where it is, "" moves it to the root, an id moves
        // it below that folder.
        const std::optional<std::string> parent = folderIdField(body, "parentId");
        // Decided before the store is asked, so naming the folder as its own parent is a 409 even
        // if the caller has no such folder.
        if (parent && *parent == id)
            throw ApiError(409, "a folder cannot move into itself or into a folder inside it");
        RecordingFolder updated;
        refuseFolderChange(folders.update(user.subject, id, name, parent, updated));
        sendJson(res, 200, folderJson(updated));
    });

    router.add("DELETE", "/api/recordings/folders/{id}", [&folders, &tokens](const auto &req, auto &res, const PathParams &p) {
        const Principal user = requireUser(req, tokens);
        const std::string id = pathFolderId(p[0]);
        // A missing mode becomes "" and is refused below: neither way of deleting is a default.
        const std::string mode = queryText(req, "mode", 16).value_or(std::string());
        if (mode != "delete" && mode != "lift")
            throw ApiError(400, "'mode' must be delete (the folder with everything in it) or lift (its contents move up)");
        const auto deleted = folders.remove(user.subject, id,
                                            mode == "delete" ? RecordingFoldersStore::RemoveMode::DeleteContents
                                                             : RecordingFoldersStore::RemoveMode::LiftContents);
        // Only nullopt means there is no such folder. A count of 0 is a success: an empty folder,
        // or a lift.
        if (!deleted)
            throw ApiError(404, "you have no folder with this id");
        sendJson(res, 200, QJsonObject{{QStringLiteral("deletedRecordings"), *deleted}});
    });
}

} // namespace wavelorn::devservice
