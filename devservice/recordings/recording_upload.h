#pragma once

#include "http/http_server.h"

namespace wavelorn::devservice {

class RecordingFiles;
class RecordingsStore;
class TokenService;
class UploadSlots;

// PUT /api/recordings/{id}: a multipart/form-data body with a "metadata" part (the recording's
// JSON) and an "audio" file part, streamed to a partial file and moved into place once whole
// and found to be audio. Creates the recording or replaces the caller's own of that id.
UploadHandler recordingUploadHandler(RecordingsStore &store, const RecordingFiles &files, TokenService &tokens,
                                     UploadSlots &uploads);

} // namespace wavelorn::devservice
