#include "core/app_environment.h"

namespace wavelorn {

QString defaultServiceBaseUrl()
{
    return QStringLiteral(WAVELORN_SERVICE_URL);
}

} // namespace wavelorn
