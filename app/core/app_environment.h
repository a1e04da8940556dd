#pragma once

#include <QString>

namespace wavelorn {

// The service the app talks to when the command line names none (a build setting).
QString defaultServiceBaseUrl();
// The sign-in (OpenID Connect) provider's base URL this build was made for.
QString defaultIdentityBaseUrl();

} // namespace wavelorn
