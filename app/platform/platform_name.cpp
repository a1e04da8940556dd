/*
 * Names the platform and this device. The platform names are fixed at compile time, with Linux
 * standing for anything that is neither macOS nor Windows.
 */
#include "platform/platform_name.h"

#include <QSysInfo>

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

QString thisDeviceName()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    // "localhost.localdomain" tells devices apart no better than "localhost", so both give the
    // platform's name; "localhost2" is kept.
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QLatin1String("localhost."), Qt::CaseInsensitive))
        return runningPlatformDisplayName();
    return host.left(60);
}

} // namespace wavelorn
