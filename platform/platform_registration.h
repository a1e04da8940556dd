#pragma once

#include "platform/platform_services.h"

#include <QList>

namespace wavelorn {

class Scheduler;

// One row of the host's fixed registration order: either how this platform provides the
// service, or why it has none.
struct PlatformRegistration
{
    int order;
    const char *service;
    void (*install)(PlatformServices &, Scheduler &); // null when the platform has none
    const char *noneBecause;
};

const QList<PlatformRegistration> &platformRegistrations();

// Registers every service of this platform in the fixed order.
void registerPlatformServices(PlatformServices &services, Scheduler &scheduler);

// --alarm-fired: hands the alarm to the Wavelorn that runs already; false when none does.
bool handOffFiredAlarm(int id);

} // namespace wavelorn
