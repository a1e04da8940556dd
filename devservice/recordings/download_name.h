#pragma once

#include "recordings/recording.h"

#include <string>

namespace wavelorn::devservice {

// A Content-Disposition value that saves the recording under its title (else its station's
// name) and the extension: `attachment; filename="..."` in plain ASCII with quotes, back-
// slashes, percent signs and control characters gone, and for names beyond ASCII also
// `filename*=UTF-8''...` (RFC 6266, RFC 8187).
std::string attachmentDisposition(const Recording &recording, const std::string &extension);

} // namespace wavelorn::devservice
