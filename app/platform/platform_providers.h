#pragma once

#include "core/registry.h"
#include "platform/platform_services.h"

namespace wavelorn {

// The platform services registered by the host; tests override this with their own set.
extern const Provider<std::shared_ptr<const PlatformServices>> platformProvider;
extern const Provider<std::shared_ptr<Preferences>> preferencesProvider;
extern const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;
extern const Provider<PackageInfo> packageInfoProvider;

} // namespace wavelorn
