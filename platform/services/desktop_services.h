#pragma once

#include "platform/platform_services.h"

namespace wavelorn {

// Opens links in the desktop's default browser.
class DesktopUrlLauncher final : public UrlLauncher
{
public:
    bool open(const QUrl &url) override;
};

// The IANA name of the local time zone ("Europe/Berlin").
QString systemTimeZoneName();

PackageInfo buildPackageInfo();

} // namespace wavelorn
