#include "services/desktop_services.h"

#include "core/build_info.h"

#include <QDesktopServices>
#include <QTimeZone>

namespace wavelorn {

bool DesktopUrlLauncher::open(const QUrl &url)
{
    // Only web links: a link from a document must not launch local programs or files.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("mailto"))
        return false;
    return QDesktopServices::openUrl(url);
}

QString systemTimeZoneName()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    return id.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(id);
}

PackageInfo buildPackageInfo()
{
    return PackageInfo{QStringLiteral("Wavelorn"), QString::fromLatin1(buildinfo::version()),
                       QString::fromLatin1(buildinfo::commit()), QString::fromLatin1(buildinfo::date())};
}

} // namespace wavelorn
