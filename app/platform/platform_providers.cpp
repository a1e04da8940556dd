/*
 * Offers the platform services and three of their parts as providers. The parts watch
 * platformProvider, so overriding that one changes what the others give.
 */
#include "platform/platform_providers.h"

namespace wavelorn {

// Without an override this is an empty set, with null stores and no engine factory.
const Provider<std::shared_ptr<const PlatformServices>> platformProvider{
    QStringLiteral("platform"),
    [](Ref &) { return std::make_shared<const PlatformServices>(); }};

const Provider<std::shared_ptr<Preferences>> preferencesProvider{
    QStringLiteral("preferences"), [](Ref &ref) { return ref.watch(platformProvider)->preferences; }};

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider{
    QStringLiteral("secureStorage"), [](Ref &ref) { return ref.watch(platformProvider)->secureStorage; }};

const Provider<PackageInfo> packageInfoProvider{QStringLiteral("packageInfo"),
                                                [](Ref &ref) { return ref.watch(platformProvider)->packageInfo; }};

} // namespace wavelorn
