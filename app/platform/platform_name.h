#pragma once

#include <QString>

namespace wavelorn {

// The name the service knows this platform by ("linux", "macos", "windows"): sent with the
// configuration request and used to pick the update link.
QString runningPlatformName();
// The platform's name as people write it ("Linux", "macOS", "Windows"), sent with feedback.
QString runningPlatformDisplayName();

} // namespace wavelorn
