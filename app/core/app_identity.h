#pragma once

namespace wavelorn {

// The name the desktop knows the app by: the .desktop file, the icon, the window's application
// id and the media session's desktop entry are all this, so docks and media widgets match them.
inline constexpr const char *appId = "app.wavelorn.Wavelorn";

} // namespace wavelorn
