#pragma once

#include <string>

namespace wavelorn::devservice {

class AudioUrlSigner;
class RecordingFiles;
class RecordingsStore;
class Router;
class TokenService;

// GET /api/recordings/{id}/audio: the file, streamed from disk, with single byte ranges (206,
// 416) and ?download=1 for a Content-Disposition. Granted to the owner's bearer token or
// "session" parameter, or to an address from GET /api/recordings/{id}/signed-url (an hour,
// no sign-in; 403 once expired or changed).
void addRecordingAudioRoutes(Router &router, RecordingsStore &store, const RecordingFiles &files, TokenService &tokens,
                             const AudioUrlSigner &signer, const std::string &serviceUrl);

} // namespace wavelorn::devservice
