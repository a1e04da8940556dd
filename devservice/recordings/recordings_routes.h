#pragma once

#include <cstdint>
#include <string>

namespace wavelorn::devservice {

class AudioUrlSigner;
class HttpServer;
class RecordingFiles;
class RecordingFoldersStore;
class RecordingsStore;
class Router;
class TokenService;
class UploadSlots;

// What the routes work with; the objects named here must outlive the router.
struct RecordingsContext
{
    RecordingsStore &store;
    RecordingFoldersStore &folders;
    const RecordingFiles &files;
    TokenService &tokens;
    const AudioUrlSigner &signer;
    UploadSlots &uploads;
    std::string serviceUrl;      // signed audio addresses are absolute
    std::uint64_t maxUploadBytes;
};

// The signed-in listener's recordings and folders under /api/recordings (401 without a valid
// token): upload (PUT), list, search, change, delete, bulk changes, folders, and the audio with
// signed addresses for players.
void addRecordingRoutes(Router &router, HttpServer &server, const RecordingsContext &context);

} // namespace wavelorn::devservice
