/*
 * Defines the providers for the scheduler and the two base URLs.
 */
#include "core/core_providers.h"

#include "core/app_environment.h"

namespace wavelorn {

const Provider<std::shared_ptr<Scheduler>> schedulerProvider{
    QStringLiteral("scheduler"), [](Ref &) -> std::shared_ptr<Scheduler> { return std::make_shared<QtScheduler>(); }};

// Strips every trailing slash, so "host//" becomes "host" and a path that starts with a slash can
// be appended; an empty string stays empty.
QString serviceBaseUrlFrom(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

const Provider<QString> serviceBaseUrlProvider{QStringLiteral("serviceBaseUrl"),
                                               [](Ref &) { return serviceBaseUrlFrom(defaultServiceBaseUrl()); }};

const Provider<QString> identityBaseUrlProvider{QStringLiteral("identityBaseUrl"),
                                                [](Ref &) { return serviceBaseUrlFrom(defaultIdentityBaseUrl()); }};

} // namespace wavelorn
