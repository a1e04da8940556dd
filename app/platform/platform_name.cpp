/*
 * Picks the platform's name at build time from Qt's platform macros; a build for neither macOS nor
 * Windows goes by the Linux name.
 */
#include "platform/platform_name.h"

namespace wavelorn {

QString runningPlatformName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString runningPlatformDisplayName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}

} // namespace wavelorn
