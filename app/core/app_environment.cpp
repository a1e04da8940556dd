#include "core/app_environment.h"

namespace wavelorn {

QString AppEnvironment::defaultServiceBaseUrl()
{
    return QStringLiteral(WAVELORN_SERVICE_URL);
}

AppEnvironment &AppEnvironment::current()
{
    static AppEnvironment environment{defaultServiceBaseUrl()};
    return environment;
}

} // namespace wavelorn
