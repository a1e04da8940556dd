/*
 * Turns two build-time macros into strings used as default base URLs.
 */
#include "core/app_environment.h"

namespace wavelorn {

QString defaultServiceBaseUrl()
{
    return QStringLiteral(WAVELORN_SERVICE_URL);
}

QString defaultIdentityBaseUrl()
{
    return QStringLiteral(WAVELORN_OIDC_URL);
}

} // namespace wavelorn
