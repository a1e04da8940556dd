#pragma once

#include "core/registry.h"
#include "core/scheduler.h"

#include <memory>

namespace wavelorn {

// The scheduler (and through it the clock) of the app; tests override it with a virtual one.
extern const Provider<std::shared_ptr<Scheduler>> schedulerProvider;
// The service base URL, without a trailing slash; the host overrides it from the command line.
extern const Provider<QString> serviceBaseUrlProvider;
QString serviceBaseUrlFrom(QString url);
// The sign-in provider's base URL, without a trailing slash; the host overrides it from the
// command line.
extern const Provider<QString> identityBaseUrlProvider;

} // namespace wavelorn
