/*
 * Holds one set of services for the whole process, created on first use.
 */
#include "platform/platform_services.h"

namespace wavelorn {

PlatformServices &PlatformServices::current()
{
    static PlatformServices services;
    return services;
}

} // namespace wavelorn
