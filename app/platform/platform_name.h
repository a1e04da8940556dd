#pragma once

#include <QString>

namespace wavelorn {

// The name the service knows this platform by ("linux", "macos", "windows"): sent with the
// configuration request and used to pick the update link.
QString runningPlatformName();
// The platform's name as people write it ("Linux", "macOS", "Windows"), sent with feedback.
QString runningPlatformDisplayName();
// What this device is called where another device names it ("Playback moved to ..."): the
// machine's host name, or the platform's name when the host has none worth showing.
QString thisDeviceName();

} // namespace wavelorn
