#pragma once

namespace wavelorn::devservice {

class RecordingFoldersStore;
class Router;
class TokenService;

// GET and POST /api/recordings/folders; PATCH (rename, move: never below the folder itself) and
// DELETE /api/recordings/folders/{id}?mode=delete|lift.
void addRecordingFolderRoutes(Router &router, RecordingFoldersStore &folders, TokenService &tokens);

} // namespace wavelorn::devservice
